// The seek bar's previews in the real window: hovering the bar shows, above the time under the
// pointer, a small picture of the key frame at or before that moment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/clips.h"
#include "tests/e2e/player_window.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Eight seconds of a colour each, a key frame at the start of each second and no other.
std::filesystem::path const& colour_seconds_clip() {
    static std::filesystem::path const made = [] {
        std::string colours[] = {"red", "lime", "blue", "yellow", "white", "magenta", "cyan", "black"};
        std::string inputs, labels;
        for (int i = 0; i < 8; ++i) {
            inputs += "color=c=" + colours[i] + ":s=320x180:r=25:d=1[c" + std::to_string(i) + "];";
            labels += "[c" + std::to_string(i) + "]";
        }
        return make_clip(
            "colour-seconds.mp4",
            "-f lavfi -i \"" + inputs + labels +
                "concat=n=8\" -f lavfi -i sine=frequency=440 -t 8 "
                "-c:v libx264 -preset veryfast -pix_fmt yuv420p -x264-params keyint=25:min-keyint=25:scenecut=0 "
                "-c:a aac");
    }();
    return made;
}

class SeekPreview : public PlayingClip {
protected:
    std::filesystem::path const& playing() const override { return colour_seconds_clip(); }
};

// Paused on the red first second, the pointer over the bar's third and sixth seconds shows blue and
// magenta above the time.
TEST_F(SeekPreview, HoveringTheBarShowsTheKeyFrameThere) {
    key("space");
    ASSERT_TRUE(eventually([&] { return find_text("Play").has_value(); })) << "the clip did not pause";
    std::optional<accessible> bar;
    for (auto const& node : tree())
        if (node.role == "slider" && node.name == "Seek") bar = node;
    ASSERT_TRUE(bar);
    struct look {
        double seconds;
        int red, green, blue;
    };
    for (auto const& want : {look{2.5, 0, 0, 255}, look{5.5, 255, 0, 255}}) {
        int x = bar->x + static_cast<int>(bar->width * want.seconds / 8);
        // Into the bar from above, as a hand would: the tooltip follows a pointer that moved.
        desktop->run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(bar->y - 20) + " mousemove " +
                     std::to_string(x) + " " + std::to_string(bar->y + bar->height / 2));
        std::optional<accessible> shown;
        std::string said;
        int matching = 0;
        bool seen = eventually(
            [&] {
                bool inTooltip = false;
                shown.reset();
                for (auto const& node : tree()) {
                    if (node.depth <= 2) inTooltip = node.name == "GtkTooltipWindow";
                    if (!inTooltip) continue;
                    if (node.role == "label") said = node.text;
                    if (node.role == "image" && node.width > 20) shown = node;
                }
                if (!shown) return false;
                // GTK places a tooltip's parts within its own window only: the picture is looked for
                // on the screen, outside the media's area, which shows the paused first second.
                auto screen = desktop->screenshot();
                matching = 0;
                for (int y = 0; y < screen.height; ++y)
                    for (int x = 0; x < screen.width; ++x) {
                        if (x >= media.x && x < media.x + media.width && y >= media.y && y < media.y + media.height)
                            continue;
                        auto const* p = screen.at(x, y);
                        matching += std::abs(p[0] - want.red) < 40 && std::abs(p[1] - want.green) < 40 &&
                                    std::abs(p[2] - want.blue) < 40;
                    }
                return matching >= shown->width * shown->height * 8 / 10;
            },
            20s);
        EXPECT_TRUE(seen) << "at " << want.seconds << " s the tooltip said \"" << said << "\""
                          << (shown
                                  ? ", with a picture of another colour (" + std::to_string(matching) + " pixels of it)"
                                  : std::string{", with no picture"});
        EXPECT_EQ(seconds_of(said), static_cast<int>(want.seconds)) << said;
        // A picture of the clip's shape, no larger than a preview is made.
        if (shown) {
            EXPECT_LE(shown->width, 192);
            EXPECT_NEAR(static_cast<double>(shown->width) / shown->height, 16.0 / 9, 0.1);
        }
    }
}

}  // namespace
}  // namespace e2e
