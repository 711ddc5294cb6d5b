#include "player_window.h"

// The player's keys as a new user tries them, read back from the accessibility tree.
namespace e2e {
namespace {

// q ends the player, as it does mpv, once the address box no longer has the focus.
TEST_F(PlayingClip, QQuitsThePlayer) {
    key("q");
    EXPECT_EQ(player.wait(20s), 0) << "q left the player running";
}

// Ctrl+O opens the file chooser, as the pane's button does, with the pane closed and media playing.
TEST_F(PlayingClip, CtrlOShowsTheFileChooser) {
    key("ctrl+o");
    EXPECT_TRUE(eventually([&] { return chooser_showing(); })) << "no file chooser appeared";
}

// Ctrl+L opens the pane with the focus in its address box, where what is typed lands.
TEST_F(PlayingClip, CtrlLFocusesTheAddressBox) {
    key("ctrl+l");
    EXPECT_TRUE(eventually([&] { return pane_showing() && find_role("text", "focused").has_value(); }))
        << "the address box did not take the focus";
    type("k");
    EXPECT_TRUE(eventually([&] {
        auto focused = find_role("text", "focused");
        return focused && focused->text == "k";
    })) << "a key typed there did not land in the box";
}

// F1, ? and Ctrl+? each show the shortcuts window, which lists keys from every group.
TEST_F(PlayingClip, F1QuestionMarkAndCtrlQuestionMarkShowTheShortcuts) {
    for (char const* keys : {"F1", "question", "ctrl+question"}) {
        SCOPED_TRACE(keys);
        key(keys);
        EXPECT_TRUE(eventually([&] {
            return find_text("Play or pause") && find_text("Previous subtitles") && find_text("Open a file") &&
                   find_text("Quit");
        })) << "the shortcuts window did not show its list";
        key("Escape");
        ASSERT_TRUE(eventually([&] { return !find_text("Previous subtitles").has_value(); }))
            << "Escape left the shortcuts window up";
    }
}

}  // namespace
}  // namespace e2e
