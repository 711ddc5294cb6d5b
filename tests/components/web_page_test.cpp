/*
 * Opens web pages as media and checks what plays, what the person is told when nothing does, and
 * that closing the source ends the helper program. web_site writes pages, clips and small scripts
 * to a folder and serves it on the loopback address; the server's record of requests then shows
 * which file was fetched and with which headers. Scripts take yt-dlp's place through the options
 * given to the open, while tests that name no program run yt-dlp itself. The last group needs no
 * server: it hands JSON text to read_web_page_answer and compares the media, headers, cookies and
 * entries that come out.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "clips.h"
#include "component_fixture.h"
#include "components/quillmark/open/web_page_formats.h"
#include "platform/foundation/screen.h"
#include "tests/support/loopback_http_server.h"

namespace quillmark_test {
namespace {

using platform::media::IMediaSourceWebPage;
using platform::media::WebPageInfo;
using test_support::loopback_http_server;

// Both values have the top bit set, the mark of a failed HRESULT. They are written as unsigned
// numbers, hence the casts.
constexpr hresult E_UNSUPPORTED_MEDIA = static_cast<hresult>(0xC00D36C4);
constexpr hresult E_TIMEOUT = static_cast<hresult>(0x800705B4);

// A web site in a folder of its own: pages, the clip they show, and stand-ins for yt-dlp.
class web_site {
public:
    // The process id in the folder's name keeps test programs that run side by side apart. Within
    // one process the sites share the folder, so one must be gone before the next is made, as in
    // the loop over the screen sizes.
    web_site() : folder_{std::filesystem::temp_directory_path() / ("tavolinquester-pages-" + std::to_string(getpid()))} {
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(clips::path("av.mp4"), folder_ / "clip.mp4",
                                   std::filesystem::copy_options::overwrite_existing);
        // The clip's address is relative, so it leads back to this server, whatever its port, and
        // the fetch shows up in the server's record.
        write("clip.html",
              "<!DOCTYPE html>\n<html><head><title>A page with a clip</title></head>\n"
              "<body><h1>Look</h1><video src=\"clip.mp4\" controls></video></body></html>\n");
        write("words.html",
              "<!DOCTYPE html>\n<html><head><title>Only words</title></head><body><p>Nothing to play.</p></body></html>\n");
        // Served as bytes, not as a page: the first bytes tell.
        write("page.bin", "\n  <!doctype html><html><head><title>Bytes</title></head><body></body></html>\n");
        // Two lines go to the error output, and the second ends in blanks. The sentence expected
        // for this script quotes just the ERROR line, with the blanks cut off.
        program("failing-yt-dlp", "echo '[generic] Extracting URL' >&2\necho 'ERROR: This yt-dlp is too old.  ' >&2\nexit 1\n");
        // Two sizes of one video: the clip under the names tests/support/two-sizes-yt-dlp gives them.
        for (char const* name : {"short.mp4", "tall.mp4"})
            std::filesystem::copy_file(folder_ / "clip.mp4", folder_ / name,
                                       std::filesystem::copy_options::overwrite_existing);
        // The shell writes its own process id and then becomes sleep through exec, which keeps the
        // id. Without exec, sleep would be a child with another id, and the test that looks for
        // the process would watch the shell instead.
        program("silent-yt-dlp", "echo $$ > \"" + (folder_ / "silent.pid").string() + "\"\nexec sleep 600\n");
        // Started last, when every file it serves is in place.
        server_ = std::make_unique<loopback_http_server>(folder_);
    }
    ~web_site() {
        // The server stops before its folder is deleted, so no request is answered from a
        // half-removed folder.
        server_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string url(std::string const& name) const { return server_->url(name); }
    std::string path(std::string const& name) const { return (folder_ / name).string(); }
    // Gives tests the record of requests. The reference is good only while the site lives.
    loopback_http_server& server() { return *server_; }

private:
    void write(std::string const& name, std::string const& text) {
        std::ofstream{folder_ / name, std::ios::binary} << text;
    }
    // The file is written and closed before it is made executable, since a program still open for
    // writing cannot be started. The first line lets the system run the text through the shell.
    void program(std::string const& name, std::string const& body) {
        write(name, "#!/bin/sh\n" + body);
        std::filesystem::permissions(folder_ / name, std::filesystem::perms::owner_all);
    }

    std::filesystem::path folder_;
    // Held by pointer so that the constructor can fill the folder before the server starts and the
    // destructor can stop it before the folder goes.
    std::unique_ptr<loopback_http_server> server_;
};

// The failure of an open, told at once or once the source stops opening; none when it opened.
std::optional<failure> failure_of(opened const& media) {
    // An open can fail at once, with the error already in media, or hand out a source that fails
    // while opening. Both end in the same type, so a test need not know which way the failure
    // came.
    if (media.error || !media.source) return media.error;
    MediaDescription description;
    hresult code = wait_for_description(media.source.get(), description);
    if (!failed(code)) return std::nullopt;
    // The error details are fetched straight after the failed wait, before another call can
    // replace them; they supply the sentence that goes with the code.
    hresult_error error{code, GetRestrictedErrorInfo()};
    return failure{code, error.message().to_utf8()};
}

// The server's port need not be the same from run to run, so its address is replaced before a
// message is compared with a fixed sentence.
std::string normalised(std::string message) {
    return std::regex_replace(message, std::regex{R"(127\.0\.0\.1:[0-9]+)"}, "{server}");
}

// No program is named in the options, so this runs yt-dlp itself and needs it installed.
TEST(QuillmarkWebPage, PlaysTheVideoOnThePageWithThePagesTitle) {
    web_site site;
    opened media = open_address(site.url("clip.html"));
    ASSERT_FALSE(media.error) << media.error->message;
    ASSERT_TRUE(media.source);
    MediaDescription description = describe(media.source.get());
    EXPECT_TRUE(description.hasVideo);
    EXPECT_TRUE(description.hasAudio);
    EXPECT_EQ(description.video.width, 320);
    // yt-dlp numbers the videos it finds on a page: "A page with a clip (1)".
    EXPECT_TRUE(description.title.to_utf8().starts_with("A page with a clip")) << description.title.to_utf8();
    // The name stays the address that was opened, not that of the clip found behind it.
    EXPECT_EQ(description.name.to_utf8(), site.url("clip.html"));
    WebPageInfo page;
    ASSERT_EQ(media.source.as<IMediaSourceWebPage>()->GetWebPage(&page), S_OK);
    EXPECT_EQ(page.address.to_utf8(), site.url("clip.html"));
    EXPECT_TRUE(page.entries.empty());
    playthrough played = play_through(media.source.get());
    EXPECT_FALSE(played.error) << played.error->message;
    EXPECT_TRUE(played.video.ended);
    EXPECT_GT(played.video.samples, 40);
    // The clip was asked for with the headers yt-dlp gave: the page as its referrer.
    bool referred = false;
    // Both conditions must hold for the same request: a fetch of the clip without the header, or
    // the header on another file, does not count.
    for (auto const& request : site.server().requests())
        if (request.starts_with("GET /clip.mp4") && request.find("Referer: " + site.url("clip.html")) != std::string::npos)
            referred = true;
    EXPECT_TRUE(referred) << "no request for the clip named the page as its referrer";
}

// Of a page's sizes the tallest that the screen shows whole plays: the height the options ask for,
// else the screen's as the desktop told it, else 1080 lines.
TEST(QuillmarkWebPage, PlaysTheTallestPictureTheScreenShows) {
    struct size_case {
        char const* name;
        std::optional<int> screen;
        char const* asked;  // web_page_height, or null
        char const* played;
    };
    // The four picks show the order of the rules. With no screen told, the limit of 1080 lets the
    // tall size through; 800 rules it out and 1440 does not. In the last case the option's 1080
    // wins over the screen's 800. The tall size therefore has more than 800 lines and at most
    // 1080.
    for (auto const& c : {size_case{"no screen", std::nullopt, nullptr, "tall.mp4"},
                          size_case{"a screen 800 tall", 800, nullptr, "short.mp4"},
                          size_case{"a screen 1440 tall", 1440, nullptr, "tall.mp4"},
                          size_case{"the options over the screen", 800, "1080", "tall.mp4"}}) {
        web_site site;
        platform::foundation::tell_tallest_screen(c.screen);
        std::vector<std::pair<hstring, com_ptr<IInspectable>>> entries{
            {u"web_page_program", box_value(hstring::from_utf8(TEST_SOURCE_DIR "/../support/two-sizes-yt-dlp"))}};
        if (c.asked) entries.push_back({u"web_page_height", box_value(hstring::from_utf8(c.asked))});
        auto set = options(entries);
        opened media = open_address(site.url("clip.html"), {}, set.get());
        ASSERT_FALSE(media.error) << c.name << ": " << media.error->message;
        MediaDescription description;
        // The size is chosen while the source opens, so the requests can be judged only after this
        // wait.
        hresult described = wait_for_description(media.source.get(), description);
        // The screen's height is kept outside this test, so it is taken back before the assertions
        // below can end the test and leave it set for others.
        platform::foundation::tell_tallest_screen(std::nullopt);
        ASSERT_EQ(described, S_OK) << c.name;
        std::vector<std::string> asked_for;
        // Requests for either size are gathered in order, as one clip can be fetched by several of
        // them.
        for (auto const& request : site.server().requests())
            for (char const* name : {"short.mp4", "tall.mp4"})
                if (request.starts_with(std::string{"GET /"} + name)) asked_for.push_back(name);
        ASSERT_FALSE(asked_for.empty()) << c.name << ": neither size was asked for";
        // The expected list is the right name repeated as often as requests came: three requests
        // must read tall, tall, tall. A single request for the other size fails the case, even if
        // the right one was played in the end.
        EXPECT_EQ(asked_for, std::vector<std::string>(asked_for.size(), c.played)) << c.name;
    }
}

// An open of a page that does not play, and what the person is told.
struct page_failure_case {
    char const* name;
    char const* page;
    char const* program;  // what runs as yt-dlp: null for yt-dlp itself, a name in the site's folder
    char const* timeout;  // web_page_timeout, or null
    hresult code;
    char const* message;
};

// GoogleTest finds this by the argument's type when it prints a case, so it has to stay in the
// struct's namespace. Without it a failing case would be shown as raw bytes.
void PrintTo(page_failure_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkWebPageFailures : public ::testing::TestWithParam<page_failure_case> {};

// Runs one row of the table below. The failure must come with both its code and its sentence, and
// the source must still name the page afterwards.
TEST_P(QuillmarkWebPageFailures, AnswerTheirCodeAndSentence) {
    web_site site;
    auto const& c = GetParam();
    std::vector<std::pair<hstring, com_ptr<IInspectable>>> entries;
    if (c.program) {
        // A name that starts with a slash is used as it stands, which lets a case point at a
        // program that does not exist; other names are scripts in the site's folder. A null
        // program adds no option at all.
        std::string program = std::string{c.program}.starts_with("/") ? c.program : site.path(c.program);
        entries.push_back({u"web_page_program", box_value(hstring::from_utf8(program))});
    }
    if (c.timeout) entries.push_back({u"web_page_timeout", box_value(hstring::from_utf8(c.timeout))});
    auto set = options(entries);
    opened media = open_address(site.url(c.page), {}, set.get());
    // The failure comes through the source, which tells which page did not play.
    ASSERT_FALSE(media.error) << media.error->message;
    ASSERT_TRUE(media.source);
    auto error = failure_of(media);
    ASSERT_TRUE(error) << "the page opened";
    EXPECT_EQ(normalised(error->message), c.message);
    EXPECT_EQ(error->code, c.code) << hex_code(error->code);
    WebPageInfo page;
    ASSERT_EQ(media.source.as<IMediaSourceWebPage>()->GetWebPage(&page), S_OK);
    EXPECT_EQ(page.address.to_utf8(), site.url(c.page));
}

// The first case runs yt-dlp itself. The next two name a program that does not exist, and a page
// sent as plain bytes must get the same advice as one sent as a page. The timeout is in
// microseconds: "500000" gives up after half a second on a script that would sleep for 600
// seconds.
INSTANTIATE_TEST_SUITE_P(
    Pages, QuillmarkWebPageFailures,
    ::testing::Values(
        page_failure_case{"NothingOnThePage", "words.html", nullptr, nullptr, E_UNSUPPORTED_MEDIA,
                          "There is no video or sound on this web page that the player can play."},
        page_failure_case{"NoYtDlp", "clip.html", "/nonexistent/yt-dlp", nullptr, E_UNSUPPORTED_MEDIA,
                          "This address is a web page, not media. Install yt-dlp to play the videos on web pages."},
        page_failure_case{"PageSentAsBytes", "page.bin", "/nonexistent/yt-dlp", nullptr, E_UNSUPPORTED_MEDIA,
                          "This address is a web page, not media. Install yt-dlp to play the videos on web pages."},
        page_failure_case{"YtDlpFails", "clip.html", "failing-yt-dlp", nullptr, E_FAIL,
                          "yt-dlp could not read this web page. (ERROR: This yt-dlp is too old.)"},
        page_failure_case{"YtDlpSilent", "clip.html", "silent-yt-dlp", "500000", E_TIMEOUT,
                          "yt-dlp took too long to find the video on this web page."}));

// Media that is not a page is not handed to yt-dlp, which would only say something else.
TEST(QuillmarkWebPage, MediaIsNoWebPage) {
    // The path is not needed. The call comes first so that the clip is in the folder before the
    // server hands it out.
    clips::path("av.mp4");
    loopback_http_server server{clips::folder()};
    opened media = open_address(server.url("av.mp4"));
    ASSERT_FALSE(media.error) << media.error->message;
    describe(media.source.get());
    WebPageInfo page;
    // S_FALSE is a success code: having no page is an answer, not an error, and the address stays
    // empty.
    EXPECT_EQ(media.source.as<IMediaSourceWebPage>()->GetWebPage(&page), S_FALSE);
    EXPECT_TRUE(page.address.empty());
}

// With a program that does not exist, bytes wrongly taken for a page would end in the advice to
// install yt-dlp. Getting libav's sentence instead shows that the page path was not taken.
TEST(QuillmarkWebPage, BytesThatAreNotAPageKeepLibavsSentence) {
    clips::path("random.bin");
    loopback_http_server server{clips::folder()};
    auto set = options({{u"web_page_program", box_value(hstring{u"/nonexistent/yt-dlp"})}});
    auto error = failure_of(open_address(server.url("random.bin"), {}, set.get()));
    ASSERT_TRUE(error) << "random bytes opened";
    EXPECT_NE(error->message.find("is not a media file the player can read"), std::string::npos) << error->message;
}

// Signal 0 sends nothing and only asks whether the process exists. ESRCH alone counts as gone,
// since a refusal for lack of rights means it is there. A process that has ended but was not yet
// waited for by its parent still exists in this sense.
bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(QuillmarkWebPage, ClosingTheSourceEndsYtDlp) {
    web_site site;
    auto set = options({{u"web_page_program", box_value(hstring::from_utf8(site.path("silent-yt-dlp")))},
                        {u"web_page_timeout", box_value(hstring{u"600000000"})}});
    opened media = open_address(site.url("clip.html"), {}, set.get());
    ASSERT_FALSE(media.error) << media.error->message;
    ASSERT_TRUE(media.source);
    // yt-dlp's stand-in is running once it has written its process id.
    pid_t pid = 0;
    // A file that is missing or still empty leaves pid at 0, and the loop tries again every 10 ms
    // for up to 20 seconds.
    for (auto until = std::chrono::steady_clock::now() + 20s; !pid && std::chrono::steady_clock::now() < until;) {
        std::ifstream{site.path("silent.pid")} >> pid;
        if (!pid) std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(pid, 0) << "the stand-in never ran";
    // Without this check, a program that had ended by itself would pass for one that closing
    // ended.
    ASSERT_FALSE(process_gone(pid));
    // Closing does not wait for yt-dlp's ten minutes: it ends the program.
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;
    // Closing runs on its own thread so that the test can put a limit on it. From here until the
    // join, media belongs to that thread; it closes the source and drops the reference before it
    // sets done.
    std::thread closer{[&] {
        media.source->Close();
        media = {};
        std::lock_guard lock{mutex};
        done = true;
        closed.notify_all();
    }};
    {
        std::unique_lock lock{mutex};
        // The condition is checked before the first wait, so a close that finished earlier is not
        // missed. The mutex guards done on both sides.
        EXPECT_TRUE(closed.wait_for(lock, 60s, [&] { return done; })) << "closing waited for yt-dlp";
    }
    // The thread must be joined even after a timeout, since destroying a running one ends the
    // whole program. The join then waits for the close, with the failure already recorded.
    closer.join();
    // The process may take a moment to disappear after Close returns, so it gets up to 20 seconds
    // more.
    for (auto until = std::chrono::steady_clock::now() + 20s;
         !process_gone(pid) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(process_gone(pid)) << "yt-dlp still runs after the source closed";
}

// What yt-dlp's answers make the player open.
struct answer_case {
    char const* name;
    char const* json;
    // The tallest picture wanted, in lines; taller ones are chosen only when nothing fits.
    int most_height;
    char const* url;  // the media chosen; null: none
    // Left empty in most rows, which then expect that no headers or cookies come with the media.
    char const* headers = "";
    char const* cookies = "";
};

void PrintTo(answer_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkWebPageAnswers : public ::testing::TestWithParam<answer_case> {};

TEST_P(QuillmarkWebPageAnswers, ChooseTheMediaThePlayerPlays) {
    auto const& c = GetParam();
    quillmark::web_page_answer answer = quillmark::read_web_page_answer(c.json, c.most_height);
    // A row without an address expects an answer with no media, not an exception; its other fields
    // are not compared.
    if (!c.url) {
        EXPECT_FALSE(answer.media) << answer.media->url;
        return;
    }
    ASSERT_TRUE(answer.media);
    EXPECT_EQ(answer.media->url, c.url);
    EXPECT_EQ(answer.media->headers, c.headers);
    EXPECT_EQ(answer.media->cookies, c.cookies);
}

// Builds one JSON format by joining neighbouring string literals, so the first four arguments must
// be quoted literals. The height is given bare, as #h turns it into text: 360 ends the object with
// "height":360.
#define FORMAT(id, ext, v, a, h) \
    R"({"url":"https://cdn.test/)" id R"(","ext":")" ext R"(","vcodec":")" v R"(","acodec":")" a R"(","height":)" #h "}"

// With 360, 1080 and 2160 lines and a limit of 1080, the 1080 one wins; under 480 the choice falls
// to 360. A file with both picture and sound beats a taller one without sound, and separate files
// are not joined. Lists of segments and addresses of local files are passed over, even at 720
// lines against 240. A header whose value holds a line break is left out, as it would add a line
// to the request. Cookies come out one to a line, each with its own attributes.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuillmarkWebPageAnswers,
    ::testing::Values(
        answer_case{"TallestThatFits",
                    R"({"title":"t","formats":[)" FORMAT("360", "mp4", "avc1.42", "mp4a.40.2", 360) ","
                        FORMAT("1080", "mp4", "avc1.64", "mp4a.40.2", 1080) "," FORMAT("2160", "webm", "vp9", "opus", 2160) "]}",
                    1080, "https://cdn.test/1080"},
        answer_case{"AskedHeight",
                    R"({"formats":[)" FORMAT("360", "mp4", "avc1", "mp4a", 360) "," FORMAT("720", "mp4", "avc1", "mp4a", 720) "]}",
                    480, "https://cdn.test/360"},
        answer_case{"LeastTallWhenNoneFits",
                    R"({"formats":[)" FORMAT("2160", "mp4", "av01", "opus", 2160) "," FORMAT("1440", "webm", "vp09", "opus", 1440) "]}",
                    1080, "https://cdn.test/1440"},
        answer_case{"BothInOneFileOverPictureAlone",
                    R"({"formats":[)" FORMAT("both", "mp4", "avc1", "mp4a", 360) "," FORMAT("video", "mp4", "avc1", "none", 1080)
                        "," FORMAT("audio", "m4a", "none", "mp4a", 0) "]}",
                    1080, "https://cdn.test/both"},
        answer_case{"NoJoiningOfSeparateFiles",
                    R"({"formats":[)" FORMAT("video", "mp4", "avc1", "none", 1080) "," FORMAT("audio", "m4a", "none", "mp4a", 0) "]}",
                    1080, nullptr},
        answer_case{"SoundOnlyPage",
                    R"({"formats":[)" FORMAT("low", "m4a", "none", "mp4a", 0) "," FORMAT("opus", "webm", "none", "opus", 0) "]}",
                    1080, "https://cdn.test/opus"},
        answer_case{"CodecsThePlayerLacks",
                    R"({"formats":[)" FORMAT("ok", "mp4", "avc1", "mp4a", 360) "," FORMAT("theora", "mkv", "theora", "vorbis", 720)
                        "," FORMAT("ac3", "mp4", "avc1", "ac-3", 720) "]}",
                    1080, "https://cdn.test/ok"},
        answer_case{"ContainersThePlayerLacks",
                    R"({"formats":[)" FORMAT("ok", "webm", "vp9", "opus", 360) "," FORMAT("flv", "flv", "avc1", "mp4a", 720) "]}",
                    1080, "https://cdn.test/ok"},
        answer_case{"WholeFilesOnly",
                    R"({"formats":[{"url":"https://cdn.test/list.m3u8","ext":"mp4","protocol":"m3u8_native","height":720},)"
                    R"({"url":"file:///etc/passwd","ext":"mp4","height":720},)" FORMAT("ok", "mp4", "avc1", "mp4a", 240) "]}",
                    1080, "https://cdn.test/ok"},
        answer_case{"UnknownCodecsOfAPageVideo",
                    R"({"title":"A page","url":"http://127.0.0.1/clip.mp4","ext":"mp4","vcodec":null,"protocol":"http"})", 1080,
                    "http://127.0.0.1/clip.mp4"},
        answer_case{"HeadersAndCookies",
                    R"({"formats":[{"url":"https://cdn.test/a","ext":"mp4","http_headers":{"Referer":"https://page.test/","Bad":"x\r\nHost: evil"},)"
                    R"("cookies":"id=42; Domain=.page.test; Path=/; Secure; lang=fr; Domain=.page.test; Path=/"}]})",
                    1080, "https://cdn.test/a", "Referer: https://page.test/\r\n",
                    "id=42; Domain=.page.test; Path=/; Secure\nlang=fr; Domain=.page.test; Path=/"},
        answer_case{"NothingThere", R"({"title":"Only words","formats":[]})", 1080, nullptr}));

TEST(QuillmarkWebPage, AnswerGivesTitleAndLength) {
    auto answer = quillmark::read_web_page_answer(
        R"({"title":"Evening \u00e0 Paris","duration":61.25,"url":"https://cdn.test/v.mp4","ext":"mp4"})", 1080);
    ASSERT_TRUE(answer.media);
    EXPECT_EQ(answer.media->title, "Evening \u00e0 Paris");
    // Seconds become microseconds: 61.25 * 1,000,000 = 61,250,000.
    EXPECT_EQ(answer.media->duration, 61'250'000);
}

// Three shapes of playlist: entries that are only page addresses, entries that already carry their
// media, and several videos that share one page.
TEST(QuillmarkWebPage, PlaylistGivesItsPagesAndPlaysTheFirst) {
    auto answer = quillmark::read_web_page_answer(
        R"({"_type":"playlist","title":"List","entries":[{"_type":"url","url":"https://site.test/watch/1"},)"
        R"({"_type":"url","url":"https://site.test/watch/2"}]})",
        1080);
    // These entries name pages but no media, so nothing can play yet; the first page is given
    // apart, as the one to read next.
    EXPECT_FALSE(answer.media);
    EXPECT_EQ(answer.first_entry_page, "https://site.test/watch/1");
    EXPECT_EQ(answer.entries, (std::vector<std::string>{"https://site.test/watch/1", "https://site.test/watch/2"}));

    auto resolved = quillmark::read_web_page_answer(
        R"({"_type":"playlist","title":"List","entries":[{"webpage_url":"https://site.test/a","formats":[)"
        FORMAT("a", "mp4", "avc1", "mp4a", 720) R"(]},{"webpage_url":"https://site.test/b","url":"https://cdn.test/b","ext":"mp4"}]})",
        1080);
    ASSERT_TRUE(resolved.media);
    EXPECT_EQ(resolved.media->url, "https://cdn.test/a");
    // The first entry has no title of its own, so the list's is used.
    EXPECT_EQ(resolved.media->title, "List");
    EXPECT_EQ(resolved.entries, (std::vector<std::string>{"https://site.test/a", "https://site.test/b"}));

    // The videos of one page share its address: each is queued by its media. One the player cannot
    // play is left out, and the first that it can is the one that plays.
    auto one_page = quillmark::read_web_page_answer(
        R"({"_type":"playlist","title":"Walks","webpage_url":"https://site.test/walks","entries":[)"
        R"j({"webpage_url":"https://site.test/walks","title":"Walks (1)","url":"https://site.test/1.flv","ext":"flv"},)j"
        R"j({"webpage_url":"https://site.test/walks","title":"Walks (2)","url":"https://site.test/2.mp4","ext":"mp4"},)j"
        R"j({"webpage_url":"https://site.test/walks","title":"Walks (3)","url":"https://site.test/3.webm","ext":"webm"}]})j",
        1080);
    // The first video is in a container the player lacks, so the second plays, under its own
    // title, and the queue starts with it. The raw strings above need their j: a title such as
    // Walks (1) puts a bracket right before a quote, which would end a plain raw string.
    ASSERT_TRUE(one_page.media);
    EXPECT_EQ(one_page.media->url, "https://site.test/2.mp4");
    EXPECT_EQ(one_page.media->title, "Walks (2)");
    EXPECT_EQ(one_page.entries, (std::vector<std::string>{"https://site.test/2.mp4", "https://site.test/3.webm"}));
}

// The texts are nothing, valid JSON that is not an object, JSON cut short and plain words. Each
// must throw, which keeps a broken answer apart from a readable one without media, such as the row
// NothingThere.
TEST(QuillmarkWebPage, AnswerThatIsNotJsonIsRefused) {
    for (char const* text : {"", "null", "[1,2]", "{\"formats\":", "ERROR: nothing"})
        EXPECT_THROW(quillmark::read_web_page_answer(text, 1080), std::invalid_argument) << text;
}

}  // namespace
}  // namespace quillmark_test
