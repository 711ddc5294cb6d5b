// Where the keyboard focus goes in the real window, driven by keys and read from the accessibility
// tree: Tab through the controls, the tracks menu looked through with the arrows, Space after a choice.
#include "player_window.h"

#include <set>

namespace e2e {
namespace {

// A minute: long enough that it still plays when a test is done with it.
std::filesystem::path const& minute_clip() {
    static std::filesystem::path const made = make_clip("minute.mp4", moving_picture_and_tone(60));
    return made;
}

// The roles of what a user operates; each needs a name and a place in the Tab order.
bool is_control(std::string const& role) {
    static std::set<std::string> const controls{"push button", "toggle button", "check box", "radio button",
                                                "slider", "text", "entry", "menu item", "check menu item",
                                                "radio menu item", "spin button", "combo box"};
    return controls.count(role) != 0;
}

// A mnemonic underscore is one before a letter or a digit ("_Close").
bool has_mnemonic(std::string const& name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] == '_' && std::isalnum(static_cast<unsigned char>(name[i + 1]))) return true;
    return false;
}

class KeyboardFocus : public PlayingClip {
protected:
    std::filesystem::path const& playing() const override { return minute_clip(); }

    std::string focused_name() const {
        auto node = focused();
        return node ? node->name : "(none)";
    }
    // Presses the key and waits for the focus to leave the node it was on.
    std::optional<accessible> move_focus(std::string const& keys, accessible const& from) const {
        key(keys);
        std::optional<accessible> now;
        eventually([&] {
            now = focused();
            return now && (now->name != from.name || now->role != from.role || now->x != from.x);
        });
        return now;
    }
    // The focused nodes Tab (or Shift+Tab) visits from the picture until it comes back to it.
    std::vector<accessible> tab_round(std::string const& keys) const {
        std::vector<accessible> visited;
        auto at = focused();
        if (!at || at->name != "Media") return visited;
        for (int step = 0; step < 30; ++step) {
            at = move_focus(keys, *at);
            if (!at || at->name == "Media") break;
            visited.push_back(*at);
        }
        return visited;
    }
    std::vector<std::string> names_of(std::vector<accessible> const& nodes) const {
        std::vector<std::string> names;
        for (auto const& node : nodes) names.push_back(node.name);
        return names;
    }
    // Tabs from the picture to the control with this name; false when Tab never gets there.
    bool tab_to(std::string const& name) const {
        auto at = focused();
        for (int step = 0; at && step < 30; ++step) {
            if (at->name == name) return true;
            at = move_focus("Tab", *at);
        }
        return false;
    }
    std::vector<accessible> nodes_with_role(std::string const& role) const {
        std::vector<accessible> found;
        for (auto const& node : tree())
            if (node.role == role && node.width > 0) found.push_back(node);
        return found;
    }
    bool paused() const {
        for (auto const& node : tree())
            if (node.name == "Play" && node.role == "push button" && node.width > 0) return true;
        return false;
    }
    // The whole tree's controls: each named, without a mnemonic underscore, no other node's name said
    // with it, and reached by Tab from the picture. Gives the names looked at.
    void every_control_named_and_reached(std::vector<std::string>& looked_at) const {
        auto reached = tab_round("Tab");
        ASSERT_FALSE(reached.empty()) << "Tab reached nothing from the picture";
        // The same control: a menu button's node and the button inside it that takes the focus share the
        // name, and the focused one lies within the other.
        auto same = [](accessible const& focused, accessible const& control) {
            int x = focused.x + focused.width / 2, y = focused.y + focused.height / 2;
            return focused.name == control.name && x >= control.x && x < control.x + control.width && y >= control.y &&
                   y < control.y + control.height;
        };
        std::vector<std::string> wrong;
        looked_at.clear();
        for (auto const& node : tree()) {
            if (!is_control(node.role) || node.width <= 0) continue;
            looked_at.push_back(node.name);
            std::string what =
                node.role + " \"" + node.name + "\" at " + std::to_string(node.x) + "," + std::to_string(node.y);
            if (node.name.empty()) wrong.push_back(what + " has no name");
            if (has_mnemonic(node.name)) wrong.push_back(what + " has a mnemonic underscore");
            // A reader says the nodes a control is labelled by before its name ("GtkImage Pause").
            if (!node.labelled_by.empty() && node.labelled_by != node.name)
                wrong.push_back(what + " is labelled by \"" + node.labelled_by + "\" too");
            if (std::none_of(reached.begin(), reached.end(), [&](auto const& r) { return same(r, node); }))
                wrong.push_back(what + " is not reached by Tab");
        }
        EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong) << "; Tab went " << [&] {
            std::string went;
            for (auto const& node : reached)
                went += node.role + " \"" + node.name + "\" at " + std::to_string(node.x) + "," + std::to_string(node.y) +
                        "; ";
            return went;
        }();
        // The tree that was read is the playing window's, bar and all.
        for (char const* name : {"Pause", "Seek", "Volume", "Full screen"})
            EXPECT_NE(std::find(looked_at.begin(), looked_at.end(), name), looked_at.end())
                << "no " << name << " in the tree";
    }
};

// The bar's controls in the order they are drawn, left to right; Tab goes through all of them and
// Shift+Tab goes back the same way, in the window and in full screen.
TEST_F(KeyboardFocus, TabAndShiftTabVisitEveryControlOfTheBarInTheOrderDrawn) {
    std::vector<std::string> const bar{"Pause", "Seek", "Tracks and speed", "Mute", "Volume", "Full screen"};
    for (bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "in full screen" : "in the window");
        if (fullscreen) {
            key("f");
            ASSERT_TRUE(eventually([&] { return find_text("Leave full screen").has_value(); })) << "no full screen";
            // The pointer rests over the picture until the bar hides: Tab brings it back.
            desktop->run("xdotool mousemove 640 300");
            ASSERT_TRUE(eventually([&] { return !find_text("Seek"); }, 10s)) << "the bar did not hide";
        }
        std::vector<std::string> drawn = bar;
        if (fullscreen) drawn.back() = "Leave full screen";
        // From the picture Tab goes along the bar, then on to what the page has above it.
        auto forward = tab_round("Tab");
        auto names = names_of(forward);
        ASSERT_GE(names.size(), drawn.size()) << ::testing::PrintToString(names);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(drawn.size())),
                  drawn)
            << "Tab went " << ::testing::PrintToString(names);
        for (std::size_t i = 1; i < drawn.size() && i < forward.size(); ++i)
            EXPECT_LT(forward[i - 1].x, forward[i].x) << forward[i].name << " is drawn before " << forward[i - 1].name;
        ASSERT_EQ(focused_name(), "Media") << "Tab did not come back to the picture";
        // Shift+Tab goes the same way back.
        auto backward = names_of(tab_round("shift+Tab"));
        EXPECT_EQ(backward, std::vector<std::string>(names.rbegin(), names.rend())) << "Shift+Tab";
        ASSERT_EQ(focused_name(), "Media") << "Shift+Tab did not come back to the picture";
    }
}

// Arrows look through the menu's choices without choosing; Space chooses, the menu closes and the
// focus goes back to the picture, where Space pauses. Esc closes the menu without a choice.
TEST_F(KeyboardFocus, TheTracksMenuIsLookedThroughWithArrowsAndSpaceThenPauses) {
    ASSERT_TRUE(tab_to("Tracks and speed")) << "Tab never reached the tracks menu";
    key("Return");
    std::vector<accessible> speeds;
    ASSERT_TRUE(eventually([&] { return !(speeds = nodes_with_role("radio button")).empty(); }))
        << "the menu did not open, or its choices are not radio items";
    auto checked = [&] {
        std::vector<std::string> names;
        for (auto const& node : nodes_with_role("radio button"))
            if (node.has("checked")) names.push_back(node.name);
        return names;
    };
    EXPECT_EQ(checked(), std::vector<std::string>{"1×"}) << "one speed, the usual one, is checked";
    // Into the menu, then down through its choices: the menu stays open and nothing is chosen.
    ASSERT_TRUE(eventually([&] {
        key("Down");
        auto at = focused();
        return at && at->role == "radio button";
    })) << "Down did not move into the menu's choices: the focus is on " << focused_name();
    for (int step = 0; step < 2; ++step) {
        auto at = focused();
        ASSERT_TRUE(at);
        auto next = move_focus("Down", *at);
        ASSERT_TRUE(next) << "the focus went nowhere";
        EXPECT_TRUE(next->role == "radio button" || next->role == "check box") << next->role << " " << next->name;
        EXPECT_FALSE(nodes_with_role("radio button").empty()) << "Down closed the menu";
        EXPECT_EQ(checked(), std::vector<std::string>{"1×"}) << "Down chose " << next->name;
    }
    // Left and Right go along too, without choosing.
    for (char const* arrow : {"Right", "Left"}) {
        auto at = focused();
        ASSERT_TRUE(at);
        auto next = move_focus(arrow, *at);
        ASSERT_TRUE(next) << arrow << " moved the focus nowhere";
        EXPECT_FALSE(nodes_with_role("radio button").empty()) << arrow << " closed the menu";
        EXPECT_EQ(checked(), std::vector<std::string>{"1×"}) << arrow << " chose " << next->name;
    }
    // Back up to a speed that is not the usual one, and choose it.
    std::optional<accessible> chosen = focused();
    while (chosen && (chosen->role != "radio button" || chosen->name == "1×")) chosen = move_focus("Up", *chosen);
    ASSERT_TRUE(chosen) << "no other speed to choose";
    key("space");
    EXPECT_TRUE(eventually([&] { return nodes_with_role("radio button").empty(); })) << "the menu stayed open";
    EXPECT_TRUE(eventually([&] { return focused_name() == "Media"; }))
        << "after the choice the focus is on " << focused_name();
    EXPECT_TRUE(eventually([&] { return find_text(chosen->name).has_value(); })) << "the bar does not show the speed";
    key("space");
    EXPECT_TRUE(eventually([&] { return paused(); })) << "Space after the choice did not pause";

    // Opened again, the choice shows checked; Esc closes without choosing.
    ASSERT_TRUE(tab_to("Tracks and speed"));
    key("Return");
    ASSERT_TRUE(eventually([&] { return !nodes_with_role("radio button").empty(); })) << "the menu did not open";
    EXPECT_EQ(checked(), std::vector<std::string>{chosen->name});
    key("Escape");
    EXPECT_TRUE(eventually([&] { return nodes_with_role("radio button").empty(); })) << "Esc left the menu open";
    EXPECT_TRUE(paused()) << "Esc in the menu played";

    // Enter chooses as Space does.
    ASSERT_TRUE(tab_to("Tracks and speed"));
    key("Return");
    ASSERT_TRUE(eventually([&] { return !nodes_with_role("radio button").empty(); })) << "the menu did not open";
    auto at = focused();
    ASSERT_TRUE(at);
    auto next = move_focus("Down", *at);
    ASSERT_TRUE(next && next->role == "radio button" && next->name != chosen->name) << "Down went nowhere new";
    key("Return");
    EXPECT_TRUE(eventually([&] { return nodes_with_role("radio button").empty(); })) << "Enter left the menu open";
    EXPECT_TRUE(eventually([&] { return focused_name() == "Media"; })) << "the focus is on " << focused_name();
    ASSERT_TRUE(tab_to("Tracks and speed"));
    key("Return");
    ASSERT_TRUE(eventually([&] { return !nodes_with_role("radio button").empty(); })) << "the menu did not open";
    EXPECT_EQ(checked(), std::vector<std::string>{next->name}) << "Enter did not choose";
    key("Escape");
}

// A bar button clicked with the pointer leaves the keys to the picture, wherever the focus was.
TEST_F(KeyboardFocus, AfterAClickOnTheBarsPlayButtonSpacePlaysAgain) {
    ASSERT_TRUE(tab_to("Tracks and speed"));
    auto pause = find_text("Pause");
    ASSERT_TRUE(pause);
    click(*pause);
    ASSERT_TRUE(eventually([&] { return paused(); })) << "the click did not pause";
    EXPECT_TRUE(eventually([&] { return focused_name() == "Media"; })) << "the focus stayed on " << focused_name();
    key("space");
    EXPECT_TRUE(eventually([&] { return find_text("Pause").has_value(); })) << "Space did not play again";
    EXPECT_TRUE(nodes_with_role("radio button").empty()) << "Space opened the tracks menu";
}

// The picture shows where the keyboard focus is: a ring inside its edge while it has the focus, none
// once Tab moved on. The clip is narrower than the area, so its edge is black without the ring.
TEST_F(KeyboardFocus, ThePictureShowsAFocusRingWhileItHasTheKeyboardFocus) {
    auto ring_pixels = [&] {
        auto screen = desktop->screenshot();
        int count = 0;
        for (int y = media.y + media.height / 4; y < media.y + media.height / 2; ++y) {
            auto const* pixel = screen.at(media.x + 1, y);
            count += pixel[0] + pixel[1] + pixel[2] > 150;
        }
        return count;
    };
    auto at = focused();
    ASSERT_TRUE(at && at->name == "Media");
    key("Tab");
    ASSERT_TRUE(eventually([&] { return focused_name() == "Pause"; })) << "Tab went to " << focused_name();
    EXPECT_TRUE(eventually([&] { return ring_pixels() == 0; })) << "the picture's edge is not black without the focus";
    key("shift+Tab");
    ASSERT_TRUE(eventually([&] { return focused_name() == "Media"; })) << "Shift+Tab went to " << focused_name();
    EXPECT_TRUE(eventually([&] { return ring_pixels() > media.height / 5; })) << "no focus ring on the picture";
}

// The whole tree while media plays: every control has a name without a mnemonic underscore, no other
// node's name said with it, and Tab from the picture reaches it.
TEST_F(KeyboardFocus, EveryControlHasANameAndAPlaceInTheTabOrder) {
    std::vector<std::string> looked_at;
    every_control_named_and_reached(looked_at);
}

// The same with a queue of two: the bar's Previous and Next are there, named and in the Tab order.
class KeyboardFocusWithAQueue : public KeyboardFocus {
protected:
    void SetUp() override {
        KeyboardFocus::SetUp();
        if (HasFatalFailure()) return;
        auto again = clip_folder() / "minute-again.mp4";
        std::error_code failed;
        std::filesystem::copy_file(minute_clip(), again, std::filesystem::copy_options::overwrite_existing, failed);
        ASSERT_FALSE(failed) << failed.message();
        auto second = desktop->start({E2E_PLAYER, minute_clip().string(), again.string()}, "second-with-queue");
        ASSERT_EQ(second.wait(15s), 0) << "the second start should hand its queue over and end";
        ASSERT_TRUE(eventually([&] { return find_text("Next").has_value() && focused_name() == "Media"; }, 20s))
            << "the queue's entry did not play with the bar's Next, the focus on " << focused_name();
    }
};

TEST_F(KeyboardFocusWithAQueue, EveryControlHasANameAndAPlaceInTheTabOrder) {
    std::vector<std::string> looked_at;
    every_control_named_and_reached(looked_at);
    if (HasFatalFailure()) return;
    for (char const* name : {"Previous", "Next"})
        EXPECT_NE(std::find(looked_at.begin(), looked_at.end(), name), looked_at.end()) << "no " << name << " in the tree";
}

}  // namespace
}  // namespace e2e
