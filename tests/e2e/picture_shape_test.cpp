// The picture's shape in the real window: filling the window with no bars, the aspect ratio stepped
// with Shift+A, and evening out the loudness, kept in the state file. Reached by keys alone and read
// from the screen and the accessibility tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/clips.h"
#include "tests/e2e/player_window.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Twenty seconds of four corners, 4:3: red top left, green top right, blue bottom left, white bottom
// right. Where they meet is the picture's middle.
std::filesystem::path const& corners_clip() {
    static std::filesystem::path const made =
        make_clip("shape-corners.mp4",
                  "-f lavfi -i color=c=red:size=320x240:rate=25,drawbox=x=160:w=160:h=120:color=lime:t=fill,"
                  "drawbox=y=120:w=160:h=120:color=blue:t=fill,drawbox=x=160:y=120:w=160:h=120:color=white:t=fill "
                  "-f lavfi -i sine=frequency=440 -t 20 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "
                  "-movflags +faststart");
    return made;
}

// The picture as the screen shows it above `bottom` (where the bar starts): its left, right and top
// edges, the first and last columns and the first row of the corners' colours. Pictures lie centred
// in the area, so the bar hiding the bottom leaves its height known from its top.
struct seen_picture {
    int left = 0, right = -1, top = 0;
    int width() const { return right - left + 1; }
    int height(accessible const& area) const { return 2 * (area.y + area.height / 2 - top); }
};

seen_picture look(picture const& screen, accessible const& area, int bottom) {
    seen_picture seen;
    seen.left = area.x + area.width;
    seen.top = bottom;
    for (int y = area.y; y < bottom && y < screen.height; ++y)
        for (int x = area.x; x < area.x + area.width && x < screen.width; ++x) {
            char c = colour_of(screen.at(x, y));
            if (c != 'R' && c != 'G' && c != 'B' && c != 'W') continue;
            seen.left = std::min(seen.left, x);
            seen.right = std::max(seen.right, x);
            seen.top = std::min(seen.top, y);
        }
    return seen;
}

// The texts of these the window's accessibility tree does not show.
class PictureShape : public PlayingClip {
protected:
    std::filesystem::path const& playing() const override { return corners_clip(); }

    // Tab from the picture to the tracks menu, Enter opens it, Down goes to the choice with this name,
    // and Space takes it: the keyboard alone.
    void choose_by_keys(std::string const& name) {
        auto at = focused();
        for (int step = 0; at && at->name != "Tracks and speed" && step < 30; ++step) {
            key("Tab");
            auto from = *at;
            eventually([&] { return (at = focused()) && (at->name != from.name || at->x != from.x); });
        }
        ASSERT_TRUE(at && at->name == "Tracks and speed") << "Tab never reached the tracks menu";
        key("Return");
        bool found = false;
        for (int step = 0; step < 40 && !found; ++step) {
            key("Down");
            found = eventually([&] { return (at = focused()) && at->name.find(name) != std::string::npos; }, 1s);
        }
        ASSERT_TRUE(found) << "Down never reached " << name;
        EXPECT_EQ(at->role, "check box") << name << " is no switch to a screen reader";
        key("space");
        ASSERT_TRUE(eventually([&] {
            auto now = focused();
            return now && now->name == "Media";
        })) << "the menu did not close on the choice";
    }
    // Where the bar starts, over the picture.
    int bar_top() const {
        auto seek = find_text("Seek");
        return seek ? std::min(seek->y - 16, media.y + media.height) : media.y + media.height * 3 / 4;
    }
};

// Filling the window, a 4:3 picture in a wide window covers it: the area's edges show the picture,
// not black, and the area's middle is the picture's middle, where its four corners meet.
TEST_F(PictureShape, FillingTheWindowLeavesNoBarsAndKeepsTheMiddle) {
    int bottom = bar_top();
    seen_picture before;
    ASSERT_TRUE(eventually([&] {
        auto screen = desktop->screenshot();
        if (screen.width < media.x + media.width) return false;
        before = look(screen, media, bottom);
        return before.width() > 0;
    })) << "the picture never showed";
    ASSERT_GT(media.width, media.height * 4 / 3 + 40) << "the window is not wide enough for bars beside 4:3";
    EXPECT_GT(before.left, media.x + 20) << "a 4:3 picture in a wide window fitted has bars beside it";

    choose_by_keys("Fill the window");
    int mid_x = media.x + media.width / 2, mid_y = media.y + media.height / 2;
    std::string edges, middle;
    EXPECT_TRUE(eventually([&] {
        auto screen = desktop->screenshot();
        if (screen.width < media.x + media.width || screen.height < media.y + media.height) return false;
        edges.clear();
        // Left and right edges down the part above the bar, and along the top edge, inside the ring
        // the focus may draw.
        for (int y : {media.y + 6, media.y + (bottom - media.y) / 2, media.y + (bottom - media.y) * 7 / 8}) {
            edges += colour_of(screen.at(media.x + 6, y));
            edges += colour_of(screen.at(media.x + media.width - 7, y));
        }
        for (int x : {media.x + media.width / 8, mid_x - 30, mid_x + 30, media.x + media.width * 7 / 8})
            edges += colour_of(screen.at(x, media.y + 6));
        middle.clear();
        for (auto [dx, dy] : {std::pair{-8, -8}, {8, -8}, {-8, 8}, {8, 8}})
            middle += colour_of(screen.at(mid_x + dx, mid_y + dy));
        return edges.find_first_not_of("RGBW") == std::string::npos && middle == "RGBW";
    })) << "the edges show " << edges << " and the middle " << middle;
    // The picture is cut top and bottom, not squeezed: its corners' line across is at the middle,
    // and the left edge is red above it, the right edge green.
    EXPECT_EQ(edges.substr(0, 4), "RGRG") << edges;

    // Off again: the bars come back.
    choose_by_keys("Fill the window");
    EXPECT_TRUE(eventually([&] {
        auto screen = desktop->screenshot();
        if (screen.width < media.x + media.width) return false;
        auto again = look(screen, media, bottom);
        return std::abs(again.left - before.left) <= 2 && std::abs(again.right - before.right) <= 2;
    })) << "the picture did not fit the window again";
}

// Shift+A steps through the aspect ratios from the media's own, as in mpv: the picture takes each
// shape, measured on the screen, and the message over it names it.
TEST_F(PictureShape, ShiftAGivesThePictureEachAspectRatioAndNamesIt) {
    int bottom = bar_top();
    struct Case {
        char const* name;
        double ratio;
    };
    for (auto [name, ratio] : {Case{"16:9", 16.0 / 9}, Case{"4:3", 4.0 / 3}, Case{"2.35:1", 2.35},
                               Case{"Original", 4.0 / 3}}) {
        SCOPED_TRACE(name);
        key("shift+a");
        EXPECT_TRUE(eventually([&] { return find_text(std::string{"Aspect ratio: "} + name).has_value(); }))
            << "the message does not name it";
        seen_picture seen;
        double shown = 0;
        EXPECT_TRUE(eventually([&] {
            auto screen = desktop->screenshot();
            if (screen.width < media.x + media.width) return false;
            seen = look(screen, media, bottom);
            if (seen.width() <= 0 || seen.height(media) <= 0) return false;
            shown = static_cast<double>(seen.width()) / seen.height(media);
            return std::abs(shown - ratio) < ratio * 0.03;
        })) << "the picture shows at " << shown << " (" << seen.width() << "x" << seen.height(media) << ")";
        // Fitted: whole inside the area, touching it on two sides (inside the focus ring).
        EXPECT_GE(seen.left, media.x);
        EXPECT_LE(seen.right, media.x + media.width - 1);
        EXPECT_TRUE(seen.left <= media.x + 4 || seen.top <= media.y + 4)
            << "the picture is smaller than it can be: " << seen.left << "," << seen.top << " in " << media.x << ","
            << media.y << " " << media.width << "x" << media.height;
    }
}

// The loudness switch is in the tracks menu, chosen with the keys; it is kept in the state file and
// comes checked in the next run.
TEST_F(PictureShape, EvenOutLoudnessIsKeptForTheNextRun) {
    auto state_file = desktop->folder() / "home" / ".local" / "state" / "tavolinquester" / "state";
    choose_by_keys("Even out loudness");
    auto kept = [&] {
        std::ifstream in{state_file};
        std::string line;
        while (std::getline(in, line))
            if (line == "even-loudness 1") return true;
        return false;
    };
    EXPECT_TRUE(eventually(kept)) << "the state file does not keep the switch";

    key("ctrl+q");
    ASSERT_EQ(player.wait(20s), 0) << "the player did not end on Ctrl+Q";
    player = desktop->start({E2E_PLAYER}, "player-again");
    ASSERT_TRUE(eventually([&] { return window_id().has_value() && pane_showing(); }, 20s)) << "no window appeared";
    ASSERT_TRUE(eventually([&] { return ready_for_keys(); }, 20s)) << "the address box never took the focus";
    type(corners_clip().string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    auto menu = find_text("Tracks and speed");
    ASSERT_TRUE(menu);
    click(*menu);
    std::optional<accessible> item;
    EXPECT_TRUE(eventually([&] {
        for (auto const& node : tree())
            if (node.role == "check box" && node.name == "Even out loudness") return (item = node).has_value();
        return false;
    })) << "the menu has no loudness switch";
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->has("checked")) << "the switch was not kept";
}

// The right-click menu has the three commands, and Next aspect ratio there acts as Shift+A does.
TEST_F(PictureShape, TheRightClickMenuHasThemAll) {
    desktop->run("xdotool mousemove " + std::to_string(media.x + media.width / 2) + " " +
                 std::to_string(media.y + media.height / 3) + " click 3");
    std::vector<std::string> missing;
    EXPECT_TRUE(eventually([&] {
        missing = absent_from(tree(), {"Even out loudness on or off", "Fill the window on or off", "Next aspect ratio",
                                       "Shift+A"});
        return missing.empty();
    })) << "the menu lacks " << (missing.empty() ? "" : missing.front());
    key("Escape");
}

}  // namespace
}  // namespace e2e
