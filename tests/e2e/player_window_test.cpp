#include "player_window.h"

#include <cstdlib>
#include <filesystem>

namespace e2e {
namespace {

// A short clip made once with ffmpeg for the tests that open one.
std::filesystem::path clip() {
    static std::filesystem::path const made = [] {
        auto path = std::filesystem::temp_directory_path() / ("tavolinquester-e2e-clip-" + std::to_string(::getpid()) + ".mp4");
        std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                              "sine=frequency=440 -t 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "
                              "-movflags +faststart '" + path.string() + "'";
        return std::system(command.c_str()) == 0 ? path : std::filesystem::path{};
    }();
    return made;
}

TEST_F(PlayerWindow, ShowsThePaneWithTheFocusInTheAddressBox) {
    EXPECT_TRUE(find_text("Tavolinquester"));
    EXPECT_TRUE(find_text("Audio only"));
    EXPECT_TRUE(find_text("Open file"));
    // What a user types first goes into the address box.
    type("abc");
    EXPECT_TRUE(eventually([&] {
        auto focused = find_role("text", "focused");
        return focused && focused->text == "abc";
    })) << "the typed text did not land in a focused text box";
}

TEST_F(PlayerWindow, AClipsAddressAndEnterCloseThePane) {
    ASSERT_FALSE(clip().empty()) << "ffmpeg could not make the clip";
    auto before = desktop->screenshot();
    type(clip().string());
    key("Return");
    EXPECT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    EXPECT_FALSE(dialog_showing()) << "no dialog for a clip that plays";
    auto after = desktop->screenshot();
    EXPECT_GT(before.difference(after, 0, 0, 400, 300), 0.05) << "the pane's area looks the same";
}

TEST_F(PlayerWindow, ABogusAddressShowsTheComponentsMessageAndTheWindowStaysUsable) {
    type("bogus://nowhere");
    key("Return");
    ASSERT_TRUE(eventually([&] { return find_text("The player cannot open addresses of this kind.").has_value(); }))
        << "no dialog with the component's message";
    ASSERT_TRUE(dialog_showing());
    auto close = find_text("Close");
    ASSERT_TRUE(close);
    click(*close);
    EXPECT_TRUE(eventually([&] { return !find_text("The player cannot open addresses of this kind."); }))
        << "the dialog did not close";
    // The window goes on working: a clip typed now opens.
    ASSERT_FALSE(clip().empty());
    auto box = find_role("text");
    ASSERT_TRUE(box);
    click(*box);
    key("ctrl+a");
    type(clip().string());
    key("Return");
    EXPECT_TRUE(eventually([&] { return !pane_showing(); })) << "the clip did not open after the dialog";
}

TEST_F(PlayerWindow, TheChooserOpensAPathTypedIntoIt) {
    ASSERT_FALSE(clip().empty());
    auto button = find_text("Open file");
    ASSERT_TRUE(button);
    click(*button);
    ASSERT_TRUE(eventually([&] { return chooser_showing(); })) << "no file chooser appeared";
    key("ctrl+l");
    type(clip().string());
    std::this_thread::sleep_for(700ms);  // the chooser takes a moment before it takes Return
    key("Return");
    EXPECT_TRUE(eventually([&] { return !pane_showing(); })) << "the chosen clip did not open";
    EXPECT_FALSE(dialog_showing());
}

TEST_F(PlayerWindow, DismissingTheChooserChangesNothing) {
    auto button = find_text("Open file");
    ASSERT_TRUE(button);
    click(*button);
    ASSERT_TRUE(eventually([&] { return chooser_showing(); }));
    key("Escape");
    EXPECT_TRUE(eventually([&] { return !chooser_showing(); })) << "the chooser stayed";
    EXPECT_TRUE(pane_showing());
    EXPECT_FALSE(dialog_showing());
    EXPECT_EQ(window_count(), 1u);
}

TEST_F(PlayerWindow, ASecondStartPresentsTheRunningWindow) {
    auto second = desktop->start({E2E_PLAYER}, "second");
    EXPECT_EQ(second.wait(15s), 0) << "the second start should hand over to the first and end";
    EXPECT_EQ(window_count(), 1u);
    EXPECT_TRUE(player.running());
    EXPECT_TRUE(pane_showing());
}

}  // namespace
}  // namespace e2e
