// Chapters in the real window: the seek bar's ticks and words, the chapter keys, the menu's list and
// the window's title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/clips.h"
#include "tests/e2e/player_window.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Twelve seconds of moving pictures and a tone, with chapters "Opening" at 0, "The Bridge" at 4 s
// and "Finale" at 8 s.
std::filesystem::path const& chapters_clip() {
    static std::filesystem::path const made = [] {
        auto meta = clip_folder() / "chapters.txt";
        std::string command =
            "printf ';FFMETADATA1\\n[CHAPTER]\\nTIMEBASE=1/1000\\nSTART=0\\nEND=4000\\ntitle=Opening\\n"
            "[CHAPTER]\\nTIMEBASE=1/1000\\nSTART=4000\\nEND=8000\\ntitle=The Bridge\\n"
            "[CHAPTER]\\nTIMEBASE=1/1000\\nSTART=8000\\nEND=12000\\ntitle=Finale\\n' > '" +
            meta.string() + "'";
        if (std::system(command.c_str()) != 0) return std::filesystem::path{};
        return make_clip("chapters.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440 "
                                         "-i '" + meta.string() +
                                             "' -t 12 -map 0:v -map 1:a -map_metadata 2 -map_chapters 2 -c:v libx264 "
                                             "-preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart");
    }();
    return made;
}

class PlayerChapters : public PlayingClip {
protected:
    std::filesystem::path const& playing() const override { return chapters_clip(); }
    std::optional<accessible> control(std::string const& name) const {
        for (auto const& node : tree())
            if (node.name == name && node.width > 0) return node;
        return std::nullopt;
    }
    // Paused, so that the position read is the one a key went to.
    void pause() {
        key("space");
        ASSERT_TRUE(eventually([&] { return control("Play").has_value(); })) << "the clip did not pause";
    }
    // The seek bar's value settles within 0.2 s of `seconds`, and its words say so with the chapter.
    void expect_at(double seconds, std::string const& words, std::string const& after) {
        std::optional<seek_value> value;
        EXPECT_TRUE(eventually([&] {
            value = read_seek_value(*desktop);
            return value && std::abs(value->now - seconds) <= 0.2 && value->description == words;
        })) << after << ": the bar said "
            << (value ? std::to_string(value->now) + " s, " + value->description : std::string{"nothing"});
    }
    std::string title() const {
        return desktop->run("xdotool getwindowname " + window_id().value_or("none"), 5s).value_or("");
    }
    std::string focused_name() const {
        for (auto const& node : tree())
            if (node.has("focused") && node.width > 0) return node.name;
        return {};
    }
    std::optional<accessible> choice(std::string const& name) const {
        for (auto const& node : tree())
            if (node.role == "radio button" && node.name == name) return node;
        return std::nullopt;
    }
};

// Where a chapter's tick is, the bar's columns at its middle row shine brighter than the trough on
// either side; nowhere else along the unplayed trough does one.
TEST_F(PlayerChapters, TheSeekBarShowsATickAtEachChapterStart) {
    pause();
    auto bar = control("Seek");
    ASSERT_TRUE(bar);
    auto shot = desktop->screenshot();
    ASSERT_FALSE(shot.rgb.empty());
    int row = bar->y + bar->height / 2;
    auto light = [&](int x) {
        auto const* p = shot.at(x, row);
        return p[0] + p[1] + p[2];
    };
    // The trough's own light, a little way past the knob (paused within the first seconds).
    int trough = light(bar->x + bar->width * 5 / 24);
    std::vector<int> ticks;
    for (int x = bar->x + bar->width / 4; x < bar->x + bar->width * 23 / 24; ++x)
        if (light(x) > trough + 150 && (ticks.empty() || x > ticks.back() + 3)) ticks.push_back(x);
    ASSERT_EQ(ticks.size(), 2u) << "the trough's light is " << trough;
    // At a third and two thirds of the way, give or take the knob's half width.
    EXPECT_NEAR(ticks[0] - bar->x, bar->width / 3.0, 16);
    EXPECT_NEAR(ticks[1] - bar->x, bar->width * 2 / 3.0, 16);
}

// Page Down goes to the next chapter's start, Page Up back to this one's, or within its first three
// seconds to the one before; the bar names the chapter it is in, and so does the window's title,
// while MPRIS keeps the media's own title.
TEST_F(PlayerChapters, PageDownAndPageUpGoFromChapterToChapter) {
    pause();
    std::string const name = chapters_clip().filename().string();
    key("Page_Down");
    expect_at(4, "0:04 of 0:12, Chapter 2: The Bridge", "Page Down from the first chapter");
    EXPECT_TRUE(eventually([&] { return title() == "The Bridge \u2014 " + name + " \u2014 Tavolinquester\n"; }))
        << "the window is named " << title();
    EXPECT_EQ(mpris_get("Metadata").find("The Bridge"), std::string::npos) << mpris_get("Metadata");
    EXPECT_NE(mpris_get("Metadata").find(name), std::string::npos) << mpris_get("Metadata");
    key("Page_Down");
    expect_at(8, "0:08 of 0:12, Chapter 3: Finale", "Page Down from the second");
    key("Page_Down");  // from the last one nowhere: it stays
    key("Page_Up");
    expect_at(4, "0:04 of 0:12, Chapter 2: The Bridge", "Page Up at the third's start");
    read_seek_value(*desktop, "7.5");
    expect_at(7.5, "0:07 of 0:12, Chapter 2: The Bridge", "setting 7.5 s");
    key("Page_Up");
    expect_at(4, "0:04 of 0:12, Chapter 2: The Bridge", "Page Up 3.5 s into the second");
    key("Page_Up");
    expect_at(0, "0:00 of 0:12, Chapter 1: Opening", "Page Up at the second's start");
    EXPECT_TRUE(eventually([&] { return title() == "Opening \u2014 " + name + " \u2014 Tavolinquester\n"; }))
        << "the window is named " << title();
}

// Over the bar, the tooltip tells the time under the pointer and the chapter there.
TEST_F(PlayerChapters, HoveringTheBarNamesTheTimeAndTheChapterThere) {
    auto bar = control("Seek");
    ASSERT_TRUE(bar);
    desktop->run("xdotool mousemove " + std::to_string(bar->x + bar->width / 2) + " " +
                 std::to_string(bar->y + bar->height / 2));
    std::string said;
    EXPECT_TRUE(eventually([&] {
        bool inTooltip = false;
        for (auto const& node : tree()) {
            if (node.depth <= 2) inTooltip = node.name == "GtkTooltipWindow";
            if (inTooltip && node.role == "label") said = node.text;
        }
        int seconds = seconds_of(said);
        return seconds >= 5 && seconds <= 7 && said.find("Chapter 2: The Bridge") != std::string::npos;
    })) << "the tooltip said \"" << said << "\"";
}

// The tracks menu, reached by Tab, lists the chapters with the one playing checked; choosing one
// from the keyboard plays from its start.
TEST_F(PlayerChapters, TheMenuListsTheChaptersAndPlaysFromTheOneChosen) {
    pause();
    // Tab goes along the bar, one control at a time, until the menu's button has the focus.
    std::string at = focused_name();
    for (int tab = 0; tab < 30 && at != "Tracks and speed"; ++tab) {
        std::string from = at;
        key("Tab");
        eventually([&] { return (at = focused_name()) != from; }, 5s);
    }
    bool focused = at == "Tracks and speed";
    ASSERT_TRUE(focused) << "Tab never reached the tracks menu";
    key("Return");
    std::optional<accessible> first;
    ASSERT_TRUE(eventually([&] { return (first = choice("Chapter 1: Opening")).has_value(); })) << "no chapter list";
    EXPECT_TRUE(first->has("checked")) << "the chapter playing is not checked";
    ASSERT_TRUE(choice("Chapter 2: The Bridge"));
    EXPECT_FALSE(choice("Chapter 2: The Bridge")->has("checked"));
    bool on_finale = false;
    for (int down = 0; down < 6 && !on_finale; ++down) {
        key("Down");
        on_finale = eventually([&] { auto finale = choice("Chapter 3: Finale"); return finale && finale->has("focused"); }, 1s);
    }
    ASSERT_TRUE(on_finale) << "Down never reached the third chapter";
    key("space");
    expect_at(8, "0:08 of 0:12, Chapter 3: Finale", "choosing the third chapter");
    ASSERT_TRUE(eventually([&] { return !choice("Chapter 3: Finale").has_value(); })) << "the menu stayed open";
    auto menu = control("Tracks and speed");
    ASSERT_TRUE(menu);
    click(*menu);
    std::optional<accessible> third;
    ASSERT_TRUE(eventually([&] { return (third = choice("Chapter 3: Finale")).has_value(); }));
    EXPECT_TRUE(third->has("checked")) << "the menu does not follow the chapter playing";
    key("Escape");
}

class PlayerWithoutChapters : public PlayingClip {};

// Without chapters Page Down does nothing with the focus on the picture: the Right after it seeks
// 5 s from where the clip was, not from a minute on.
TEST_F(PlayerWithoutChapters, PageDownLeavesThePositionAlone) {
    key("space");
    int at = -1;
    ASSERT_TRUE(eventually([&] { return (at = time_played()) >= 0 && find_text("Play").has_value(); }));
    key("Page_Down Right");
    int now = -1;
    EXPECT_TRUE(eventually([&] { return (now = time_played()) == at + 5; })) << "from " << at << " s it went to " << now;
}

}  // namespace
}  // namespace e2e
