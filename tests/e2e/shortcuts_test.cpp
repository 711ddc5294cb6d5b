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

// Ctrl+V away from a text entry opens the path on the clipboard as if typed and entered; in the
// address box it is the box's paste. The path goes to the clipboard the way a user puts it there.
TEST_F(PlayerWindow, CtrlVOpensThePathOnTheClipboard) {
    ASSERT_FALSE(long_clip().empty()) << "ffmpeg could not make the clip";
    type(long_clip().string());
    key("ctrl+a ctrl+c BackSpace");
    ASSERT_TRUE(eventually([&] { return ready_for_keys(); })) << "the address box was not emptied";
    key("ctrl+v");
    ASSERT_TRUE(eventually([&] {
        auto focused = find_role("text", "focused");
        return focused && focused->text == long_clip().string();
    })) << "Ctrl+V in the address box did not paste there";
    key("ctrl+a BackSpace Tab");
    ASSERT_TRUE(eventually([&] { return !find_role("text", "focused").has_value(); }))
        << "Tab left the focus in a text entry";
    key("ctrl+v");
    EXPECT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    EXPECT_TRUE(media_area().has_value()) << "the clip did not open";
}

// F1, ? and Ctrl+? each show the shortcuts window, which lists keys from every group.
TEST_F(PlayingClip, F1QuestionMarkAndCtrlQuestionMarkShowTheShortcuts) {
    for (char const* keys : {"F1", "question", "ctrl+question"}) {
        SCOPED_TRACE(keys);
        key(keys);
        EXPECT_TRUE(eventually([&] {
            return absent_from(tree(), {"Play or pause", "Previous subtitles", "Open a file", "Quit",
                                        "Move the sound 0.1 s later", "Move the subtitles 0.1 s earlier",
                                        "Sound and subtitles in time again"})
                .empty();
        })) << "the shortcuts window did not show its list";
        key("Escape");
        ASSERT_TRUE(eventually([&] { return !find_text("Previous subtitles").has_value(); }))
            << "Escape left the shortcuts window up";
    }
}

// A right-click on the picture opens the menu of every command, each with its key.
TEST_F(PlayingClip, RightClickShowsTheMenuOfEveryCommand) {
    desktop->run("xdotool mousemove " + std::to_string(media.x + media.width / 2) + " " +
                 std::to_string(media.y + media.height / 3) + " click 3");
    std::vector<std::string> missing;
    EXPECT_TRUE(eventually([&] {
        missing = absent_from(tree(), {"Play or pause", "Back 5 seconds", "Mute or unmute", "Next sound track", "Slower",
                                     "Deinterlacing off or on", "Full screen", "Open a file", "Type an address",
                                     "Keyboard shortcuts", "Quit", "Ctrl+O", "Move the sound 0.1 s earlier",
                                     "Move the subtitles 0.1 s later"});
        return missing.empty();
    })) << "the menu lacks " << (missing.empty() ? "" : missing.front());
    // Its first item, chosen with the keys a menu has, pauses.
    key("Down Return");
    EXPECT_TRUE(eventually([&] { return !find_text("Keyboard shortcuts").has_value(); })) << "the menu stayed open";
    EXPECT_TRUE(eventually([&] {
        auto nodes = tree();
        return std::any_of(nodes.begin(), nodes.end(), [](auto const& node) { return node.name == "Play"; });
    })) << "Play or pause did not pause";
}

}  // namespace
}  // namespace e2e
