// The window in a right-to-left language (Hebrew): GTK mirrors it, and the player's own parts follow,
// the bar with its seek bar and keys, the pane, while the picture and its subtitles keep their sides.
#include "player_window.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "clips.h"
#include "made_locale.h"

namespace e2e {
namespace {

class RightToLeftWindow : public PlayingClip {
protected:
    void SetUp() override {
        if (made_locale("he_IL").empty())
            GTEST_SKIP() << "localedef could not make he_IL.UTF-8 (no locale sources here: the locales package?)";
        PlayingClip::SetUp();
    }
    std::map<std::string, std::string> player_environment() const override {
        return {{"LANG", "he_IL.UTF-8"}, {"LC_ALL", "he_IL.UTF-8"}, {"LOCPATH", made_locale("he_IL").string()}};
    }
    std::optional<accessible> control(std::string const& name) const {
        for (auto const& node : tree())
            if (node.name == name && node.width > 0) return node;
        return std::nullopt;
    }
};

// From the right: Pause, the time played, the seek bar, the length, the tracks menu, mute, volume,
// full screen; Pause at the area's right end and full screen at its left. The pane's strip stands at
// the window's right, and the pane opens between it and the picture.
TEST_F(RightToLeftWindow, TheBarRunsFromTheRightAndThePaneStandsAtTheRight) {
    std::vector<accessible> bar;
    for (char const* name : {"Pause", "Seek", "Tracks and speed", "Mute", "Volume", "Full screen"}) {
        auto node = control(name);
        ASSERT_TRUE(node) << "no control named " << name;
        bar.push_back(*node);
    }
    for (std::size_t i = 1; i < bar.size(); ++i)
        EXPECT_GE(bar[i - 1].x, bar[i].x + bar[i].width) << bar[i - 1].name << " at x " << bar[i - 1].x
                                                         << " is not right of " << bar[i].name << " at x " << bar[i].x;
    auto played = clock_beside_seek_bar(-1), length = clock_beside_seek_bar(+1);
    ASSERT_TRUE(played && length);
    auto const& seek = bar[1];
    EXPECT_GE(played->x, seek.x + seek.width) << "the time played is not right of the seek bar";
    EXPECT_LE(length->x + length->width, seek.x) << "the length is not left of the seek bar";
    int right = media.x + media.width;
    EXPECT_GT(bar.front().x + bar.front().width, right - 60) << "Pause is not at the right end";
    EXPECT_LT(bar.back().x, media.x + 60) << "full screen is not at the left end";

    auto toggle = control("Show or hide the pane");
    ASSERT_TRUE(toggle);
    EXPECT_GE(toggle->x, right) << "the pane's strip is not right of the picture";
    click(*toggle);
    ASSERT_TRUE(eventually([&] { return pane_showing(); })) << "the pane did not open";
    std::optional<accessible> open, area;
    EXPECT_TRUE(eventually([&] {
        open = control("Open file");
        area = find_text("Media");
        return open && area && area->width > 0 && area->width < media.width;
    })) << "the picture did not give the pane its room";
    ASSERT_TRUE(open && area);
    EXPECT_GE(open->x, area->x + area->width) << "the pane is not right of the picture";
    EXPECT_LE(open->x + open->width, toggle->x) << "the pane is not left of its strip";
}

// A click a quarter of the bar's width from its right end goes a quarter into the clip, and the bar's
// coloured part runs from its right end to the knob. Left, toward the end, goes forward; Right, toward
// the played part, goes back; the coloured part follows.
TEST_F(RightToLeftWindow, TheSeekBarAndTheArrowsRunFromTheRight) {
    key("space");
    ASSERT_TRUE(eventually([&] { return control("Play").has_value(); }));
    auto seek = control("Seek");
    ASSERT_TRUE(seek);
    int const end = seek->x + seek->width;
    desktop->run("xdotool mousemove " + std::to_string(end - seek->width / 4) + " " +
                 std::to_string(seek->y + seek->height / 2) + " click 1");
    int at = -1;
    EXPECT_TRUE(eventually([&] { return (at = time_played()) >= 2 && at <= 4; }))
        << "a click a quarter from the right end went to " << at << " s of 12";
    // How far the coloured part reaches from the right end, and whether it touches that end.
    double reaches = -1;
    bool from_end = false;
    auto shows = [&](int seconds) {
        auto shot = desktop->screenshot();
        int y = seek->y + seek->height / 2, first = -1, last = -1;
        for (int x = seek->x; x < end; ++x) {
            auto const* p = shot.at(x, y);
            if (p[2] > 180 && p[0] < 100) {
                if (first < 0) first = x;
                last = x;
            }
        }
        reaches = first < 0 ? 0 : static_cast<double>(end - first) / seek->width;
        from_end = last >= end - seek->width / 20;
        return from_end && std::abs(reaches - seconds / 12.0) < 0.1;
    };
    EXPECT_TRUE(eventually([&] { return shows(at); }))
        << "at " << at << " s the bar was coloured " << reaches << " of its width from the right"
        << (from_end ? "" : ", not from its right end");
    int clicked = at;
    key("Left");
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == clicked + 5; })) << "Left went to " << at << " s";
    EXPECT_TRUE(eventually([&] { return shows(at); })) << "at " << at << " s the bar was coloured to " << reaches;
    key("Right");
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == clicked; })) << "Right went to " << at << " s";
}

// The right-click menu opens from the pointer in the reading direction: leftward. The picture is
// paused, so what changes on the screen is the menu.
TEST_F(RightToLeftWindow, TheMenuOpensLeftwardFromThePointer) {
    key("space");
    ASSERT_TRUE(eventually([&] { return control("Play").has_value(); }));
    ASSERT_TRUE(eventually([&] { return still(*desktop, media); })) << "the paused picture still moves";
    auto before = desktop->screenshot();
    int x = media.x + media.width / 2, y = media.y + media.height / 4;
    desktop->run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3");
    // Beside the pointer, below it: a band on either side.
    double left = 0, right = 0;
    EXPECT_TRUE(eventually([&] {
        auto after = desktop->screenshot();
        left = after.difference(before, x - 160, y + 20, 140, 120);
        right = after.difference(before, x + 20, y + 20, 140, 120);
        return left > 0.5 && right < 0.05;
    })) << "left of the pointer "
        << left << " of the pixels changed, right of it " << right;
    key("Escape");
}

// Twelve seconds of pictures with a subtitle at the top left and one at the bottom, both the whole
// time; the bottom one in Hebrew.
std::filesystem::path const& placed_subtitles_clip() {
    static std::filesystem::path const made = [] {
        auto srt = clip_folder() / "placed.srt";
        std::string command =
            "printf '1\\n00:00:00,000 --> 00:00:12,000\\n{\\\\an7}Top left line\\n\\n2\\n"
            "00:00:00,000 --> 00:00:12,000\\n\\327\\251\\327\\234\\327\\225\\327\\235 1:02\\n' > '" +
            srt.string() + "'";
        if (std::system(command.c_str()) != 0) return std::filesystem::path{};
        return make_clip("placed.mkv", "-f lavfi -i testsrc2=size=320x240:rate=25 -i '" + srt.string() +
                                           "' -t 12 -map 0:v -map 1:s -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                                           "-c:s srt -disposition:s:0 default");
    }();
    return made;
}

class RightToLeftSubtitles : public RightToLeftWindow {
protected:
    std::filesystem::path const& playing() const override { return placed_subtitles_clip(); }
};

// The picture is not mirrored, nor are the places on it: the line that asks for the top left stands
// in the picture's left half, and the bottom line stays centred.
TEST_F(RightToLeftSubtitles, ALineAtTheLeftStaysAtTheLeft) {
    std::optional<accessible> top, bottom;
    ASSERT_TRUE(eventually([&] {
        top = find_text("Top left line");
        bottom = find_text("1:02");
        return top && bottom && top->width > 0 && bottom->width > 0;
    })) << "the subtitles did not show";
    int middle = media.x + media.width / 2;
    EXPECT_LT(top->x + top->width, middle) << "the top-left line stands at x " << top->x << " of " << media.width;
    EXPECT_LT(std::abs(bottom->x + bottom->width / 2 - middle), 10) << "the bottom line is not centred";
}

}  // namespace
}  // namespace e2e
