#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "clips.h"
#include "component_fixture.h"
#include "tests/support/loopback_http_server.h"

// What media opens besides itself: a picked file nothing else, a network address only the network.
namespace quillmark_test {
namespace {

using test_support::loopback_http_server;

// A folder of a DASH presentation of two seconds of pictures, made with ffmpeg, with the manifest's
// segments looked for at `base` (a BaseURL) when one is given.
class dash_folder {
public:
    dash_folder() {
        path_ = std::filesystem::temp_directory_path() / ("whitelist-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::string command = "cd '" + path_.string() +
                              "' && ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25 -t 2 "
                              "-c:v libx264 -preset veryfast -pix_fmt yuv420p -f dash -seg_duration 1 clip.mpd";
        made_ = std::system(command.c_str()) == 0;
        std::ifstream in{path_ / "clip.mpd"};
        std::stringstream text;
        text << in.rdbuf();
        manifest_ = text.str();
    }
    ~dash_folder() { std::filesystem::remove_all(path_); }

    bool made() const { return made_; }
    std::filesystem::path const& path() const { return path_; }
    // The manifest with its segments at `base`, written as `name`.
    std::filesystem::path manifest(std::string const& name, std::string const& base) const {
        std::string text = manifest_;
        auto period = text.find("<Period");
        auto after = text.find('>', period) + 1;
        text.insert(after, "\n<BaseURL>" + base + "</BaseURL>");
        std::ofstream{path_ / name} << text;
        return path_ / name;
    }

private:
    std::filesystem::path path_;
    std::string manifest_;
    bool made_ = false;
};

// Whether any picture came of it.
bool pictures_came(opened const& media) {
    if (media.error || !media.source) return false;
    std::optional<failure> error;
    return read_stream(media.source.get(), SampleKind::Video, &error).samples > 0;
}

// A picked manifest that names a server fetches nothing from it, whatever the file is called.
TEST(QuillmarkWhitelist, APickedManifestReachesNoServer) {
    dash_folder dash;
    ASSERT_TRUE(dash.made()) << "ffmpeg could not make the presentation";
    loopback_http_server server{dash.path()};
    for (std::string name : {"picked.mpd", "holiday.mp4"}) {
        SCOPED_TRACE(name);
        auto manifest = dash.manifest(name, server.url(""));
        EXPECT_FALSE(pictures_came(open_stream(manifest)));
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
    EXPECT_FALSE(pictures_came(open_stream(list)));
    std::filesystem::current_path(working);
    EXPECT_TRUE(pictures_came(open_address(list.string())));
    std::filesystem::remove(list);
}

// A manifest served over the network whose segments are local files plays none of them; with its
// segments on the same server it plays.
TEST(QuillmarkWhitelist, AServedManifestReachesNoLocalFile) {
    dash_folder dash;
    ASSERT_TRUE(dash.made()) << "ffmpeg could not make the presentation";
    loopback_http_server server{dash.path()};
    dash.manifest("local.mpd", "file://" + dash.path().string() + "/");
    EXPECT_FALSE(pictures_came(open_address(server.url("local.mpd"))));
    dash.manifest("served.mpd", server.url(""));
    EXPECT_TRUE(pictures_came(open_address(server.url("served.mpd"))));
}

}  // namespace
}  // namespace quillmark_test
