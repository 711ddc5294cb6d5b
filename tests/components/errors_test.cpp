/*
 * Checks what a person is told when media cannot be opened, opens too slowly, ends early or fails
 * while playing. Tables of cases hold the expected code and sentence, and parameterized tests run
 * them against generated clips, opened by address or by stream, or against a loopback server given
 * a fault. Messages that name the clips' folder or the server pass through `normalised` first, so
 * the tables can hold fixed text. Where a server is used, its fault is set before the open, and
 * the open comes before any reading, since each stage decides whether the failure shows on the
 * create, on the source or in the samples.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "clips.h"
#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace quillmark_test {
namespace {

using test_support::loopback_http_server;
using behaviour = loopback_http_server::behaviour;

// A message with what varies from run to run written the same way: the clips' folder as "{clips}",
// a loopback server as "{server}".
std::string normalised(std::string message) {
    // The search starts again from the front after each replacement, which ends because "{clips}"
    // does not contain the folder's path. The folder must not be empty: an empty string is found
    // at position 0 for ever.
    std::string folder = clips::folder().string();
    for (std::size_t at; (at = message.find(folder)) != std::string::npos;)
        message.replace(at, folder.size(), "{clips}");
    // The port differs between runs, so the host and its digits go together, and every occurrence
    // is replaced. The GuessedServer message holds it three times and comes out with three
    // "{server}".
    return std::regex_replace(message, std::regex{R"(127\.0\.0\.1:[0-9]+)"}, "{server}");
}

// A failure to open, and what the person is told: one sentence, then libav's own text.
struct open_failure_case {
    // Becomes the last part of the test's name, so it must be unique within its instantiation and
    // made of letters and digits.
    char const* name;
    // Run inside the timed part of the test. It gets the test's own server, which cases about
    // files and streams ignore.
    std::function<opened(loopback_http_server& server)> open;
    hresult code;
    // Compared whole with the normalised message, libav's bracketed text included, so a change in
    // either part fails the case.
    char const* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its reports
// instead of the struct's raw bytes.
void PrintTo(open_failure_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkOpenFailures : public ::testing::TestWithParam<open_failure_case> {
protected:
    // The clips are made before any open is timed: making the large one takes a while on a busy machine.
    static void SetUpTestSuite() {
        // The returned paths are dropped, as the call is made for the clip itself. A clip that a
        // new case opens belongs in this list too, or its making counts towards that case's time.
        for (char const* clip : {"empty.bin", "random.bin", "text.txt", "huge.avi", "tone.mp3"}) clips::path(clip);
    }
};

TEST_P(QuillmarkOpenFailures, AnswerTheirCodeAndSentence) {
    // Started before the clock, so that its start-up is not counted as part of the open.
    loopback_http_server server{clips::folder()};
    auto started = std::chrono::steady_clock::now();
    opened media = GetParam().open(server);
    // Taken before the checks, so it measures the open alone.
    auto took = std::chrono::steady_clock::now() - started;
    // An assertion rather than an expectation, because the lines below dereference the error.
    ASSERT_TRUE(media.error) << "the open succeeded";
    EXPECT_EQ(normalised(media.error->message), GetParam().message);
    EXPECT_EQ(media.error->code, GetParam().code) << hex_code(media.error->code);
    EXPECT_FALSE(media.object);
    // A failure that is known at once is told at once: nothing waits for the open's ten seconds.
    EXPECT_LT(took, 9s);
}

opened by_address(std::string const& clip) { return open_address(clips::path(clip).string()); }
// A stream brings no name with it, so the same clip gives another sentence: "This is not a media
// file…" where the address gives "“{clips}/empty.bin” is not a media file…".
opened by_stream(std::string const& clip) { return open_stream(clips::path(clip)); }

constexpr hresult E_UNSUPPORTED_MEDIA = static_cast<hresult>(0xC00D36C4);
constexpr hresult E_TIMEOUT = static_cast<hresult>(0x800705B4);

// Failures that need no server. The "file:" address must be reported as a plain path, without its
// scheme. PicturesTooLarge is the one sentence here with no bracketed text after it.
INSTANTIATE_TEST_SUITE_P(
    Media, QuillmarkOpenFailures,
    ::testing::Values(
        open_failure_case{
            "MissingFile", [](auto&) { return open_address((clips::folder() / "no-such-clip.mp4").string()); },
            E_FILE_NOT_FOUND,
            "The file \u201C{clips}/no-such-clip.mp4\u201D could not be found. (No such file or directory)"},
        open_failure_case{
            "MissingFileAddress", [](auto&) { return open_address("file:" + (clips::folder() / "gone.mp4").string()); },
            E_FILE_NOT_FOUND, "The file \u201C{clips}/gone.mp4\u201D could not be found. (No such file or directory)"},
        open_failure_case{"EmptyFile", [](auto&) { return by_address("empty.bin"); }, E_UNSUPPORTED_MEDIA,
                          "\u201C{clips}/empty.bin\u201D is not a media file the player can read. (Invalid data found "
                          "when processing input)"},
        open_failure_case{"EmptyStream", [](auto&) { return by_stream("empty.bin"); }, E_UNSUPPORTED_MEDIA,
                          "This is not a media file the player can read. (Invalid data found when processing input)"},
        open_failure_case{"RandomBytes", [](auto&) { return by_address("random.bin"); }, E_UNSUPPORTED_MEDIA,
                          "\u201C{clips}/random.bin\u201D is not a media file the player can read. (Invalid data found "
                          "when processing input)"},
        open_failure_case{"RandomStream", [](auto&) { return by_stream("random.bin"); }, E_UNSUPPORTED_MEDIA,
                          "This is not a media file the player can read. (Invalid data found when processing input)"},
        open_failure_case{"TextFile", [](auto&) { return by_address("text.txt"); }, E_UNSUPPORTED_MEDIA,
                          "\u201C{clips}/text.txt\u201D is not a media file the player can read. (Invalid data found "
                          "when processing input)"},
        open_failure_case{"PicturesTooLarge", [](auto&) { return by_address("huge.avi"); },
                          static_cast<hresult>(0xC00D36B4),
                          "The pictures of this media are too large to show (8000×8000)."},
        open_failure_case{"UnknownScheme", [](auto&) { return open_address("quillmark-nowhere://clip.mp4"); },
                          E_INVALIDARG, "The player cannot open addresses of this kind. (Protocol not found)"}),
    [](auto const& info) { return std::string{info.param.name}; });

// The low sixteen bits of the HTTP codes are the status itself: 0x194 is 404, 0x193 is 403, and
// 0x12E, for the redirect loop, is 302. The two refused connections share one code, though their
// sentences differ.
INSTANTIATE_TEST_SUITE_P(
    Network, QuillmarkOpenFailures,
    ::testing::Values(
        open_failure_case{"NotFound", [](auto& server) { return open_address(server.url("no-such-clip.mp4")); },
                          static_cast<hresult>(0x80190194),
                          "The server {server} has nothing at this address (404). (Server returned 404 Not Found)"},
        open_failure_case{"Forbidden",
                          [](auto& server) {
                              // Makes sure the clip is in the folder the server serves, so the 403
                              // comes from the ban and not from a file that is absent.
                              clips::path("tone.mp3");
                              server.forbid("tone.mp3");
                              return open_address(server.url("tone.mp3"));
                          },
                          static_cast<hresult>(0x80190193),
                          "The server {server} denied access (403). (Server returned 403 Forbidden (access denied))"},
        open_failure_case{"Refused",
                          [](auto&) {
                              // The address points at a closed port, not at the server the test
                              // started, so the connection itself is refused.
                              return open_address("http://127.0.0.1:" +
                                                  std::to_string(loopback_http_server::closed_port()) + "/clip.mp4");
                          },
                          static_cast<hresult>(0x800704C9),
                          "The server {server} refused the connection. (Connection refused)"},
        open_failure_case{"GuessedServer",
                          [](auto&) {
                              // With no scheme the text could be a file's name or a server's
                              // address. The expected message covers both readings: no such file,
                              // and then the refusal met when it was tried as https.
                              return open_address("127.0.0.1:" + std::to_string(loopback_http_server::closed_port()) +
                                                  "/clip.mp4");
                          },
                          static_cast<hresult>(0x800704C9),
                          "There is no file \u201C{server}/clip.mp4\u201D, and as https://{server}/clip.mp4: The "
                          "server {server} refused the connection. (Connection refused)"},
        open_failure_case{
            "RedirectLoop",
            [](auto& server) {
                server.set_behaviour(behaviour::redirect_loop);
                return open_address(server.url("tone.mp3"));
            },
            static_cast<hresult>(0x8019012E),
            "The server {server} keeps redirecting the request to another address. (Input/output error)"}),
    [](auto const& info) { return std::string{info.param.name}; });

// A server that does not answer, or answers a byte at a time, keeps nobody waiting: the create
// answers at once with a source that is still opening, and the open's failure comes from the source
// once its time limit passed, saying which of the two it was.
TEST(QuillmarkSlowOpen, AServerTooSlowFailsOnTheSourceOnceItsTimeIsUp) {
    struct slow_case {
        behaviour how;
        bool low_latency;
        char const* message;
    };
    // The first two cases differ in low latency alone and must end in the same sentence. The third
    // does send bytes, so it must be told as too slow rather than as not answering.
    for (auto [how, low_latency, message] :
         {slow_case{behaviour::never_answer, false,
                    "The server {server} did not answer in time. (Immediate exit requested)"},
          slow_case{behaviour::never_answer, true,
                    "The server {server} did not answer in time. (Immediate exit requested)"},
          slow_case{behaviour::trickle_after, false,
                    "The server {server} sends the media too slowly to play it. (Immediate exit requested)"}}) {
        SCOPED_TRACE(message);
        SCOPED_TRACE(low_latency ? "low latency" : "normal");
        clips::path("tone.mp3");
        loopback_http_server server{clips::folder()};
        // The 0 puts the fault at the very start of the media, where the playback test further
        // down lets six tenths of the file through first.
        server.set_behaviour(how, 0, 50ms);
        // The open may take two seconds; the create waits a quarter of one, so the source it hands
        // back is still opening even on a slow machine.
        auto set = low_latency ? options({{u"timeout", box_value(u"2000000")}})
                               : options({{u"timeout", box_value(std::int64_t{2'000'000})}});
        // The limit is 2,000,000 microseconds, two seconds. It is given as text in the low latency
        // case and as a 64-bit integer otherwise, so both forms of the option are covered.
        opened media = open_address(server.url("tone.mp3"), {.low_latency = low_latency}, set.get());
        ASSERT_FALSE(media.error) << media.error->message;
        ASSERT_TRUE(media.source);
        MediaDescription description;
        // Must come straight after the open: E_PENDING is the proof that the source was handed
        // back before its two seconds were up.
        EXPECT_EQ(media.source->GetDescription(&description), E_PENDING) << "the create waited for the open";
        hresult code = wait_for_description(media.source.get(), description);
        EXPECT_EQ(code, E_TIMEOUT) << hex_code(code);
        // The code and the text of the failure come separately. They are joined in an
        // `hresult_error` to read the message, before another call can leave error information of
        // its own.
        EXPECT_EQ(normalised(hresult_error(code, GetRestrictedErrorInfo()).message().to_utf8()), message);
    }
}

// A file whose only stream has no decoder says what cannot be decoded, rather than offering nothing.
TEST(QuillmarkOpenFailure, AStreamWithoutADecoderIsNamed) {
    auto file = std::filesystem::path{TEST_MEDIA_DIR} / "corpus" / "debian-scipy__test-8000Hz-le-3ch-5S-36bit.wav";
    // The corpus is not among the generated clips, so a machine without it skips the test instead
    // of failing it.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the media corpus is not at " << TEST_MEDIA_DIR;
    opened media = open_address(file.string());
    ASSERT_TRUE(media.error) << "the open succeeded";
    // `rfind` with position 0 looks at the start alone, so this is a prefix test. What stands
    // after the bracket is left open.
    EXPECT_EQ(media.error->message.rfind("The player cannot decode the sound of this media (", 0), 0u)
        << media.error->message;
}

TEST(QuillmarkOpenArguments, NoStreamOrAddressIsAnInvalidArgument) {
    com_ptr<IQuillmarkMSS> object;
    EXPECT_EQ(statics()->CreateFromStream(nullptr, false, false, object.put()), E_INVALIDARG);
    (void)GetRestrictedErrorInfo();
    EXPECT_EQ(statics()->CreateFromAddress(hstring{}, false, false, nullptr, object.put()), E_INVALIDARG);
    (void)GetRestrictedErrorInfo();
    // Neither refused call may leave an object behind in the out parameter.
    EXPECT_FALSE(object);
}

// A file cut short opens and ends, or says clearly why it cannot; it never hangs.
class QuillmarkTruncated : public ::testing::TestWithParam<bool> {};

// The parameter is true for a stream and false for an address. Either outcome passes, a failed
// open or a playthrough, as long as a failure carries a message.
TEST_P(QuillmarkTruncated, OpensAndEndsOrFailsClearly) {
    opened media = GetParam() ? by_stream("truncated.mp4") : by_address("truncated.mp4");
    if (media.error) {
        EXPECT_FALSE(media.error->message.empty());
        return;
    }
    ASSERT_TRUE(media.source);
    playthrough played = play_through(media.source.get());
    // Reaching the bound would mean the reading did not end by itself, which is the hang this test
    // guards against.
    EXPECT_FALSE(played.bound_reached);
    if (played.error) {
        EXPECT_FALSE(played.error->message.empty());
    } else {
        EXPECT_TRUE(played.video.ended && played.audio.ended);
    }
    // Asked whether the playthrough ended well or with an error: once the clip opens, some
    // pictures must come out of it.
    EXPECT_GT(played.video.samples, 0);
}

INSTANTIATE_TEST_SUITE_P(Clip, QuillmarkTruncated, ::testing::Bool(),
                         [](auto const& info) { return info.param ? "ByStream" : "ByAddress"; });

// Media whose bytes run out long before the length its header announces plays what it has and then
// says it is cut short; media that ends about when it says, or a little early, says nothing.
TEST(QuillmarkShortEnd, IsToldWhenTheMediaEndsLongBeforeItsLength) {
    struct short_case {
        char const* clip;
        char const* notice;  // the start of it; none when empty
    };
    for (auto [clip, notice] : {short_case{"av.mp4", ""}, short_case{"truncated.mp4", ""},
                                short_case{"cut-short.mp4", "This media ends at 0:0"}}) {
        // This variable hides the helper function of the same name, so the loop calls
        // `open_stream` and `open_address` directly.
        for (bool by_stream : {false, true}) {
            SCOPED_TRACE(std::string{clip} + (by_stream ? " by stream" : " by address"));
            opened media = by_stream ? open_stream(clips::path(clip)) : open_address(clips::path(clip).string());
            ASSERT_FALSE(media.error) << media.error->message;
            playthrough played = play_through(media.source.get());
            // GoogleTest evaluates the streamed text only when the check fails, so the empty error
            // is not dereferenced on success.
            EXPECT_FALSE(played.error) << played.error->message;
            EXPECT_TRUE(played.video.ended && played.audio.ended);
            EXPECT_GT(played.video.samples, 0);
            // Notices are a separate interface of the source, asked for after the playthrough
            // because this one concerns where the media ended.
            auto notices = media.source.try_as<platform::media::IMediaSourceNotices>();
            ASSERT_TRUE(notices);
            hstring told;
            hresult result = notices->TakeNotice(&told);
            // Tests the first character: an empty string starts with its terminator, so those
            // cases expect S_FALSE and no notice.
            if (*notice) {
                EXPECT_EQ(result, S_OK);
                // The prefix stops at "0:0", leaving the last digit of the seconds open: an end
                // from 0:00 to 0:09 passes. The announced 0:35 is checked exactly below.
                EXPECT_EQ(told.to_utf8().rfind(notice, 0), 0u) << told.to_utf8();
                EXPECT_NE(told.to_utf8().find(", long before the 0:35 it announces: it is cut short."),
                          std::string::npos)
                    << told.to_utf8();
            } else {
                EXPECT_EQ(result, S_FALSE) << told.to_utf8();
            }
        }
    }
}

// A server that fails midway: what played is kept, then both streams end with the failure.
struct playback_failure_case {
    char const* name;
    behaviour fault;
    std::int64_t timeout;  // microseconds; 0: the default
    // The sentence without libav's bracketed text, which these cases leave unchecked.
    char const* sentence;
};

void PrintTo(playback_failure_case const& c, std::ostream* out) { *out << c.name; }

class QuillmarkPlaybackFailures : public ::testing::TestWithParam<playback_failure_case> {};

TEST_P(QuillmarkPlaybackFailures, EndBothStreamsWithTheirSentence) {
    playback_failure_case const& c = GetParam();
    loopback_http_server server{clips::folder()};
    auto clip = clips::path("av.mp4");
    // Multiplied before it is divided, so the integer division loses less than a byte: 1,001 bytes
    // give 600. Sixty per cent is enough for the open to succeed and for some pictures to play
    // before the fault.
    server.set_behaviour(c.fault, std::filesystem::file_size(clip) * 6 / 10, 50ms);
    // With a timeout of 0 the set stays empty, so the option is absent rather than given as zero.
    auto set = c.timeout ? options({{u"timeout", box_value(c.timeout)}}) : make<PropertySet>();
    opened media = open_address(server.url("av.mp4"), {}, set.get());
    ASSERT_FALSE(media.error) << media.error->message;
    ASSERT_TRUE(media.source);
    playthrough played = play_through(media.source.get());
    EXPECT_FALSE(played.bound_reached);
    ASSERT_TRUE(played.error) << "the media read to its end";
    // The added " (" makes sure the sentence ends where expected and that further text follows it.
    std::string const sentence = std::string{c.sentence} + " (";
    std::string told = normalised(played.error->message);
    EXPECT_EQ(told.substr(0, sentence.size()), sentence) << played.error->message;
    EXPECT_GT(played.video.samples, 0);
    // Together with the check above, this places the failure midway: some pictures were shown, but
    // fewer than 50.
    EXPECT_LT(played.video.samples, 50);
    // Both streams end with the failure, after what was decoded before it, and keep answering it.
    for (SampleKind kind : {SampleKind::Audio, SampleKind::Video}) {
        // The playthrough has already met the failure, so both rounds read past it. The error
        // variable is new each time, so a failure from the first round cannot stand in for one
        // missing from the second.
        for (int time = 0; time < 2; ++time) {
            std::optional<failure> error;
            read_stream(media.source.get(), kind, &error);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->message, played.error->message);
        }
    }
}

// The cut connection keeps the default timeout. The silent and the trickling server get half a
// second and one second, which keeps the wait for their failures short.
INSTANTIATE_TEST_SUITE_P(
    Network, QuillmarkPlaybackFailures,
    ::testing::Values(playback_failure_case{"ConnectionCut", behaviour::cut_after, 0,
                                            "The connection was lost before the end of the media."},
                      playback_failure_case{"ServerFallsSilent", behaviour::stall_after, 500'000,
                                            "The server {server} did not answer in time."},
                      playback_failure_case{"ServerTrickles", behaviour::trickle_after, 1'000'000,
                                            "The server {server} sends the media too slowly to play it."}),
    [](auto const& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace quillmark_test
