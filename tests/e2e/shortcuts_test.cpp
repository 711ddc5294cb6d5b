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

}  // namespace
}  // namespace e2e
