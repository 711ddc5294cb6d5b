#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "clips.h"
#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

// What media opens besides itself: a picked file nothing else, a network address only the network.
namespace quillmark_test {
namespace {

using test_support::loopback_http_server;

// A folder of a presentation of four seconds of pictures in segments of one, made with ffmpeg: DASH
// or HLS, with the manifest's or playlist's segments looked for at `base` when one is given.
class presentation_folder {
public:
    enum class kind { dash, hls };

    explicit presentation_folder(kind what) : kind_{what} {
        path_ = std::filesystem::temp_directory_path() /
                ("whitelist-" + std::to_string(::getpid()) + (what == kind::dash ? "-dash" : "-hls"));
        std::filesystem::create_directories(path_);
        std::string command = "cd '" + path_.string() +
                              "' && ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25 -t 4 "
                              "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 ";
        command += what == kind::dash ? "-f dash -seg_duration 1 clip.mpd"
                                      : "-f hls -hls_time 1 -hls_playlist_type vod -hls_segment_filename "
                                        "'piece-%d.ts' clip.m3u8";
        made_ = std::system(command.c_str()) == 0;
        std::ifstream in{path_ / (what == kind::dash ? "clip.mpd" : "clip.m3u8")};
        std::stringstream text;
        text << in.rdbuf();
        manifest_ = text.str();
    }
    ~presentation_folder() { std::filesystem::remove_all(path_); }

    bool made() const { return made_; }
    std::filesystem::path const& path() const { return path_; }
    // The manifest or playlist with its segments at `base`, written as `name`.
    std::filesystem::path manifest(std::string const& name, std::string const& base) const {
        std::string text = manifest_;
        if (kind_ == kind::dash) {
            auto period = text.find("<Period");
            auto after = text.find('>', period) + 1;
            text.insert(after, "\n<BaseURL>" + base + "</BaseURL>");
        } else {
            for (std::size_t at = 0; (at = text.find("piece-", at)) != std::string::npos; at += base.size() + 6)
                text.insert(at, base);
        }
        std::ofstream{path_ / name} << text;
        return path_ / name;
    }

private:
    kind kind_;
    std::filesystem::path path_;
    std::string manifest_;
    bool made_ = false;
};

// The sentence of the failure that came of the media, from its open or its first pictures; empty
// when pictures came.
std::string failure_of(opened const& media) {
    if (media.error) return media.error->message;
    if (!media.source) return "nothing to play";
    std::optional<failure> error;
    if (read_stream(media.source.get(), SampleKind::Video, &error).samples > 0) return {};
    return error ? error->message : "no pictures";
}

bool pictures_came(opened const& media) { return failure_of(media).empty(); }

constexpr char picked_refers[] = "This file refers to other files or addresses, which the player does not open for it.";
constexpr char network_refers_to_local[] = "The player will not open local files for a playlist from the network.";

// Up to the technical detail in parentheses, without the full stop.

std::string sentence_of(std::string const& message) {
    std::string sentence = message.substr(0, message.find(" ("));
    if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
    return sentence;
}

// A picked manifest that names a server fetches nothing from it, whatever the file is called.
TEST(QuillmarkWhitelist, APickedManifestReachesNoServer) {
    presentation_folder dash{presentation_folder::kind::dash};
    ASSERT_TRUE(dash.made()) << "ffmpeg could not make the presentation";
    loopback_http_server server{dash.path()};
    for (std::string name : {"picked.mpd", "holiday.mp4"}) {
        SCOPED_TRACE(name);
        auto manifest = dash.manifest(name, server.url(""));
        EXPECT_EQ(sentence_of(failure_of(open_stream(manifest))) + ".", picked_refers);
        EXPECT_TRUE(server.requests().empty()) << server.requests().front();
    }
}

// A picked list of files opens none of them, though the file it names is in the player's working
// folder; typed as a path, the same list plays: the user named it.
TEST(QuillmarkWhitelist, APickedListOpensNoFileItNames) {
    auto clip = clips::path("av.mp4");
    auto list = clip.parent_path() / "list.ffconcat";
    std::ofstream{list} << "ffconcat version 1.0\nfile 'av.mp4'\n";
    auto working = std::filesystem::current_path();
    std::filesystem::current_path(clip.parent_path());
    EXPECT_EQ(sentence_of(failure_of(open_stream(list))) + ".", picked_refers);
    std::filesystem::current_path(working);
    EXPECT_TRUE(pictures_came(open_address(list.string())));
    std::filesystem::remove(list);
}

// A playlist or manifest served over the network whose segments are local files plays none of
// them and says why; a path without a scheme there names a path on the server; with its segments on
// the same server it plays.
TEST(QuillmarkWhitelist, AServedPresentationReachesNoLocalFile) {
    using kind = presentation_folder::kind;
    struct served_case {
        kind what;
        bool with_scheme;  // file:///folder/ or /folder/
        char const* sentence;
    };
    for (auto [what, with_scheme, sentence] :
         {served_case{kind::hls, true, network_refers_to_local},
          served_case{kind::hls, false, "The parts of this media that its playlist names could not be loaded."},
          served_case{kind::dash, true, "The server {server} has nothing at this address."}}) {
        presentation_folder presentation{what};
        ASSERT_TRUE(presentation.made()) << "ffmpeg could not make the presentation";
        loopback_http_server server{presentation.path()};
        std::string extension = what == kind::dash ? ".mpd" : ".m3u8";
        std::string folder = (with_scheme ? "file://" : "") + presentation.path().string() + "/";
        SCOPED_TRACE(folder);
        presentation.manifest("local" + extension, folder);
        std::string told = sentence_of(failure_of(open_address(server.url("local" + extension)))) + ".";
        EXPECT_EQ(std::regex_replace(told, std::regex{R"(127\.0\.0\.1:[0-9]+)"}, "{server}"), sentence);
        presentation.manifest("served" + extension, server.url(""));
        EXPECT_TRUE(pictures_came(open_address(server.url("served" + extension))));
    }
}

class QuillmarkServedPresentation : public ::testing::TestWithParam<presentation_folder::kind> {};

// A segment the server does not have is skipped, what follows it plays, and the source says a part
// could not be loaded.
TEST_P(QuillmarkServedPresentation, TellsOfAMissingSegment) {
    presentation_folder presentation{GetParam()};
    ASSERT_TRUE(presentation.made()) << "ffmpeg could not make the presentation";
    loopback_http_server server{presentation.path()};
    std::string extension = GetParam() == presentation_folder::kind::dash ? ".mpd" : ".m3u8";
    presentation.manifest("gappy" + extension, server.url(""));
    std::string missing = GetParam() == presentation_folder::kind::dash ? "chunk-stream0-00002.m4s" : "piece-1.ts";
    ASSERT_TRUE(std::filesystem::exists(presentation.path() / missing));
    server.forbid(missing);
    opened media = open_address(server.url("gappy" + extension));
    ASSERT_FALSE(media.error) << media.error->message;
    auto notices = media.source.try_as<platform::media::IMediaSourceNotices>();
    ASSERT_TRUE(notices);
    std::optional<failure> error;
    stream_tally video = read_stream(media.source.get(), SampleKind::Video, &error);
    EXPECT_FALSE(error) << error->message;
    EXPECT_GT(video.samples, 50);  // four seconds at 25 a second, less the second that is missing
    hstring notice;
    EXPECT_EQ(notices->TakeNotice(&notice), S_OK);
    EXPECT_EQ(notice.to_utf8(), "Part of this media could not be loaded and was skipped.");
    EXPECT_EQ(notices->TakeNotice(&notice), S_FALSE) << "the notice is told once";
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuillmarkServedPresentation,
                         ::testing::Values(presentation_folder::kind::dash, presentation_folder::kind::hls),
                         [](auto const& info) {
                             return info.param == presentation_folder::kind::dash ? "Dash" : "Hls";
                         });

}  // namespace
}  // namespace quillmark_test
