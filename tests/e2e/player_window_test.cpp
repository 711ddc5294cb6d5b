#include "player_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/support/loopback_http_server.h"

namespace e2e {
namespace {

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

// Without media the area says what to do, pane open or closed, and its buttons do it; once media
// opens it says nothing.
TEST_F(PlayerWindow, WithoutMediaTheAreaSaysWhatToDoAndOffersIt) {
    ASSERT_FALSE(clip().empty()) << "ffmpeg could not make the clip";
    EXPECT_TRUE(find_text("Open a file or type an address")) << "the empty area says nothing";
    auto toggle = find_text("Show or hide the pane");
    ASSERT_TRUE(toggle);
    click(*toggle);
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the toggle did not close the pane";
    EXPECT_TRUE(find_text("Open a file or type an address")) << "with the pane closed the area says nothing";
    auto type_address = find_text("Type an address");
    ASSERT_TRUE(type_address);
    click(*type_address);
    EXPECT_TRUE(eventually([&] { return pane_showing() && ready_for_keys(); })) << "no address box to type in";
    auto open_file = find_text("Open a file\u2026");
    ASSERT_TRUE(open_file);
    click(*open_file);
    EXPECT_TRUE(eventually([&] { return chooser_showing(); })) << "no file chooser";
    key("Escape");
    ASSERT_TRUE(eventually([&] { return !chooser_showing(); }));
    click(*find_text("Type an address"));
    ASSERT_TRUE(eventually([&] { return ready_for_keys(); }));
    type(clip().string());
    key("Return");
    EXPECT_TRUE(eventually([&] { return !find_text("Open a file or type an address"); }))
        << "the hint stayed over the media";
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

TEST_F(PlayerWindow, AnOpenedClipPlaysMovingPicturesInTheMediaAreaUntilItsEnd) {
    ASSERT_FALSE(moving_clip().empty()) << "ffmpeg could not make the clip";
    type(moving_clip().string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    auto media = media_area();
    ASSERT_TRUE(media) << "no media area in the accessible tree";
    auto const& area = *media;
    EXPECT_TRUE(eventually([&] { return moving_pictures(*desktop, area); }))
        << "the media area showed no moving pictures";
    EXPECT_TRUE(eventually([&] {
        auto now = find_text("Media");
        return now && now->has("focused");
    })) << "the media area did not take the focus once the clip played";
    // At the end the last picture stays: the area stops changing.
    EXPECT_TRUE(eventually(
        [&] {
            auto first = desktop->screenshot();
            std::this_thread::sleep_for(500ms);
            auto second = desktop->screenshot();
            return first.difference(second, area.x, area.y, area.width, area.height) == 0;
        },
        30s))
        << "the pictures never stopped changing";
}

// The pictures go on after the sound has ended, to the clip's end.
TEST_F(PlayerWindow, PicturesOutlastingTheirSoundMoveOnToTheEnd) {
    ASSERT_FALSE(short_sound_clip().empty()) << "ffmpeg could not make the clip";
    type(short_sound_clip().string());
    key("Return");
    auto media = media_area();
    ASSERT_TRUE(media);
    ASSERT_TRUE(eventually([&] { return moving_pictures(*desktop, *media); })) << "no moving pictures";
    // Past the sound's two seconds, the time played goes on and the pictures still move.
    ASSERT_TRUE(eventually([&] { return time_played() >= 3; })) << "the time played stopped at " << time_played();
    EXPECT_TRUE(moving_pictures(*desktop, *media)) << "the pictures stopped with the sound";
    EXPECT_TRUE(eventually([&] { return find_text("Play").has_value() && still(*desktop, *media); }, 20s))
        << "playback did not come to its end";
}

TEST_F(PlayerWindow, PlaybackKeysTypedIntoTheAddressBoxStayThere) {
    auto id = window_id();
    ASSERT_TRUE(id);
    auto before = window_size(*desktop, *id);
    ASSERT_FALSE(before.empty());
    ASSERT_NE(before, "1280x800");
    type(" fm");
    EXPECT_TRUE(eventually([&] {
        auto focused = find_role("text", "focused");
        return focused && focused->text == " fm";
    })) << "space, f and m did not land in the address box";
    // f went to the box, not to the window: it is not full screen a moment later either.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(window_size(*desktop, *id), before);
    EXPECT_TRUE(pane_showing());
}

TEST_F(PlayingClip, SpacePausesAndSpaceAgainResumes) {
    key("space");
    EXPECT_TRUE(eventually([&] { return still(*desktop, media); })) << "the pictures went on moving after Space";
    // Paused stays paused: still again a moment later.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(still(*desktop, media)) << "the pictures moved while paused";
    key("space");
    EXPECT_TRUE(eventually([&] { return !still(*desktop, media); })) << "the pictures did not move again after Space";
}

TEST_F(PlayingClip, FEntersFullScreenAndEscapeLeavesIt) {
    auto id = window_id();
    ASSERT_TRUE(id);
    auto before = window_size(*desktop, *id);
    ASSERT_NE(before, "1280x800");
    key("f");
    EXPECT_TRUE(eventually([&] { return window_size(*desktop, *id) == "1280x800"; }))
        << "the window did not fill the screen after F; it is " << window_size(*desktop, *id);
    // Full screen is the picture alone: no strip with the pane's toggle, no light column beside it.
    EXPECT_TRUE(eventually([&] { return !find_text("Show or hide the pane"); })) << "the pane's strip stayed";
    EXPECT_TRUE(eventually([&] { return desktop->screenshot().brightness(0, 0, 40, 800) < 60; }))
        << "the screen's left edge is not the picture's";
    EXPECT_TRUE(find_text("Leave full screen")) << "the button does not offer to leave full screen";
    key("Escape");
    EXPECT_TRUE(eventually([&] { return window_size(*desktop, *id) == before; }))
        << "the window did not go back to its size after Escape; it is " << window_size(*desktop, *id);
    EXPECT_TRUE(eventually([&] { return find_text("Show or hide the pane").has_value(); }))
        << "the pane's strip did not come back";
}

TEST_F(PlayingClip, ADoubleClickOnTheVideoTogglesFullScreen) {
    auto id = window_id();
    ASSERT_TRUE(id);
    auto before = window_size(*desktop, *id);
    ASSERT_NE(before, "1280x800");
    auto double_click = [&] {
        desktop->run("xdotool mousemove " + std::to_string(media.x + media.width / 2) + " " +
                     std::to_string(media.y + media.height / 2) + " click --repeat 2 --delay 80 1");
    };
    double_click();
    EXPECT_TRUE(eventually([&] { return window_size(*desktop, *id) == "1280x800"; }))
        << "a double click did not fill the screen; the window is " << window_size(*desktop, *id);
    // The area grew with the window: click where it is now.
    int windowed = media.width;
    ASSERT_TRUE(eventually([&] {
        auto now = find_text("Media");
        if (now && now->width > windowed) media = *now;
        return media.width > windowed;
    })) << "the media area did not grow with the window";
    std::this_thread::sleep_for(500ms);  // the second double click must not join the first
    double_click();
    EXPECT_TRUE(eventually([&] { return window_size(*desktop, *id) == before; }))
        << "a second double click did not leave full screen; the window is " << window_size(*desktop, *id)
        << "; clicked the area at " << media.x << "," << media.y << " " << media.width << "x" << media.height;
}

// SDL's disk driver writes what the device plays to a file: the clip's 440 Hz tone, as 32-bit floats.
TEST_F(PlayerWindow, AClipsSoundReachesTheSoundDevice) {
    ASSERT_FALSE(moving_clip().empty()) << "ffmpeg could not make the clip";
    auto played = desktop->folder() / "played.raw";
    restart_hearing(played);
    if (HasFatalFailure()) return;
    type(moving_clip().string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";

    // A second of sound at the clip's 44.1 kHz, mono as it was made (the device grants the format).
    std::vector<float> samples;
    ASSERT_TRUE(eventually(
        [&] {
            samples = samples_in(played);
            auto loud = std::count_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.01f; });
            return loud > 44100;
        },
        30s))
        << "the device played no second of sound";
    EXPECT_NEAR(zero_crossings_per_second(samples, 44100), 880, 88) << "not the clip's 440 Hz tone";
}

TEST_F(PlayerWindow, ABogusAddressShowsTheComponentsMessageAndTheWindowStaysUsable) {
    type("bogus://nowhere");
    key("Return");
    ASSERT_TRUE(eventually([&] { return find_text("The player cannot open addresses of this kind.").has_value(); }))
        << "no dialog with the component's message";
    ASSERT_TRUE(dialog_showing());
    auto close = find_text("Close");
    ASSERT_TRUE(close);
    // A screen reader reads the button's name as it is: no mnemonic underscore in it.
    EXPECT_EQ(close->role, "push button");
    EXPECT_EQ(close->name, "Close");
    // The text has room above it, inside the dialog.
    auto dialog = find_role("dialog");
    auto message = find_text("The player cannot open addresses of this kind.");
    ASSERT_TRUE(dialog && message);
    EXPECT_GE(message->y - dialog->y, 12) << "the dialog's text touches its top edge";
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

TEST_F(PlayerWindow, AnAudioOnlyClipShowsACardWithItsTitleAndLength) {
    ASSERT_FALSE(tone_clip().empty()) << "ffmpeg could not make the tone";
    type(tone_clip().string());
    key("Return");
    EXPECT_TRUE(eventually([&] { return find_text("Test tone").has_value(); })) << "no card with the title tag";
    EXPECT_TRUE(find_text("0:03")) << "the card does not show the length";
    EXPECT_EQ(desktop->run("xdotool getwindowname " + *window_id()).value_or(""), "Test tone \u2014 Tavolinquester\n")
        << "the window is not named after the title tag";
    EXPECT_FALSE(find_text("Opening…")) << "the area still says it is opening while the tone plays";
    EXPECT_FALSE(dialog_showing()) << "no dialog for a tone that plays";
}

TEST_F(PlayerWindow, AnAudioOnlyClipWithoutATitleIsNamedByItsFile) {
    ASSERT_FALSE(untitled_tone_clip().empty()) << "ffmpeg could not make the tone";
    // Chosen as a file, it comes as a stream: the name is the file's, not a path.
    choose_file(untitled_tone_clip());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] {
        for (auto const& node : tree())
            if (node.text == untitled_tone_clip().filename().string()) return true;
        return false;
    })) << "no card with the file's name";
    EXPECT_EQ(desktop->run("xdotool getwindowname " + *window_id()).value_or(""),
              untitled_tone_clip().filename().string() + " \u2014 Tavolinquester\n")
        << "the window is not named after the file";
}

// A stream without a title tag is named by the last part of its address's path, in the window's
// title and over MPRIS, not by its server alone.
TEST_F(PlayerWindow, AStreamIsNamedByTheLastPartOfItsAddress) {
    ASSERT_FALSE(long_clip().empty());
    test_support::loopback_http_server server{long_clip().parent_path()};
    type(server.url(long_clip().filename().string()));
    key("Return");
    std::string const name = long_clip().filename().string();
    EXPECT_TRUE(eventually(
        [&] {
            return desktop->run("xdotool getwindowname " + window_id().value_or("none")).value_or("") ==
                   name + " \u2014 Tavolinquester\n";
        },
        20s))
        << "the window is named " << desktop->run("xdotool getwindowname " + window_id().value_or("none")).value_or("");
    EXPECT_TRUE(eventually([&] {
        return desktop->run("playerctl --player=tavolinquester metadata title", 10s).value_or("") == name + "\n";
    })) << "MPRIS names it "
        << desktop->run("playerctl --player=tavolinquester metadata title", 10s).value_or("nothing");
}

TEST_F(PlayerWindow, AConnectionCutHalfwayEndsInTheFailureDialog) {
    ASSERT_FALSE(long_clip().empty());
    test_support::loopback_http_server server{long_clip().parent_path()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::cut_after,
                         std::filesystem::file_size(long_clip()) / 2);
    type(server.url(long_clip().filename().string()));
    key("Return");
    EXPECT_TRUE(eventually([&] { return dialog_showing(); }, 40s)) << "no dialog for the broken connection";
    EXPECT_TRUE(find_text("The connection was lost")) << "the dialog does not say what went wrong";
    EXPECT_FALSE(find_text("Opening…")) << "the area still says it is opening";
}

TEST_F(PlayerWindow, AFileCutShortPlaysWhatItHasAndSaysItIsCut) {
    ASSERT_FALSE(cut_short_clip().empty()) << "ffmpeg could not make the clip";
    type(cut_short_clip().string());
    key("Return");
    EXPECT_TRUE(eventually([&] { return find_text("it is cut short").has_value(); }, 40s))
        << "nothing over the picture says the file is cut";
    EXPECT_TRUE(find_text("long before the 0:30 it announces")) << "the notice does not say how long it claims to be";
    EXPECT_FALSE(dialog_showing()) << "what the file has plays: no failure";
}

TEST_F(PlayerWindow, TheChooserOpensAPathTypedIntoIt) {
    ASSERT_FALSE(clip().empty());
    choose_file(clip());
    if (HasFatalFailure()) return;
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

// What a command line names opens as if typed into the address box, on a first start and on a start
// handed to the running window: a path, a path relative to where the command ran, a file:// URI and
// an address.
enum class started { first, second };
struct launch_case {
    char const* name;
    started when;
    std::function<std::string(test_support::loopback_http_server const&)> argument;
};
void PrintTo(launch_case const& c, std::ostream* out) { *out << c.name; }

class LaunchArgument : public PlayerWindow, public ::testing::WithParamInterface<launch_case> {};

TEST_P(LaunchArgument, OpensAsIfTypedIntoTheAddressBox) {
    ASSERT_FALSE(moving_clip().empty()) << "ffmpeg could not make the clip";
    test_support::loopback_http_server server{clip_folder()};
    // Started from the clips' folder, so that a relative path names the clip.
    std::string command =
        "cd '" + clip_folder().string() + "' && exec '" + E2E_PLAYER + "' '" + GetParam().argument(server) + "'";
    if (GetParam().when == started::first) {
        player.stop();
        player = desktop->start({"/bin/sh", "-c", command}, "player-with-argument");
        ASSERT_TRUE(eventually([&] { return window_id().has_value(); }, 20s)) << "no window appeared";
    } else {
        auto second = desktop->start({"/bin/sh", "-c", command}, "second-with-argument");
        EXPECT_EQ(second.wait(15s), 0) << "the second start should hand its argument over and end";
        EXPECT_EQ(window_count(), 1u);
    }
    EXPECT_TRUE(eventually([&] { return !pane_showing(); }, 20s)) << "the pane stayed open: nothing opened";
    EXPECT_FALSE(dialog_showing()) << "a dialog instead of the clip";
    auto area = media_area();
    ASSERT_TRUE(area);
    EXPECT_TRUE(eventually([&] { return moving_pictures(*desktop, *area); })) << "the clip does not play";
}

// A file named on the command line opens as the window comes up, before the media area has a size of
// its own: its pictures are still made for the window, not at the media's full size (a 1080p picture
// is 8 MB, a 4K one 33).
TEST_F(PlayerWindow, AFileOnTheCommandLineIsPicturedForTheWindowNotAtItsFullSize) {
    auto large = make_clip("large.mp4",
                           "-f lavfi -i testsrc2=size=1920x1080:rate=25 -t 2 -c:v libx264 -preset ultrafast "
                           "-pix_fmt yuv420p");
    ASSERT_FALSE(large.empty()) << "ffmpeg could not make the clip";
    auto report = desktop->folder() / "large-report.txt";
    player.stop();
    player = desktop->start({E2E_PLAYER, large.string()}, "player-with-large-file",
                            {{"TAVOLINQUESTER_PLAYBACK_REPORT", report.string()}});
    std::optional<std::string> id;
    ASSERT_TRUE(eventually([&] { return (id = window_id()).has_value(); }, 20s)) << "no window appeared";
    std::string ended;
    ASSERT_TRUE(eventually(
        [&] {
            std::ifstream lines{report};
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("ended ", 0) == 0) ended = line;
            return !ended.empty();
        },
        30s))
        << "the clip did not play to its end";
    auto at = ended.find("widest=");
    ASSERT_NE(at, std::string::npos) << ended;
    int widest = std::atoi(ended.c_str() + at + 7);
    auto info = desktop->run("xwininfo -id " + *id, 5s);
    ASSERT_TRUE(info && info->find("Width: ") != std::string::npos);
    int window_width = std::atoi(info->c_str() + info->find("Width: ") + 7);
    EXPECT_GT(widest, 0) << "no picture was shown";
    EXPECT_LE(widest, window_width) << "pictures came wider than the window (" << ended << ")";
}

// A file or a link dragged from another window onto the player opens as if typed into the address
// box: the drop goes through GTK's own machinery (XDND between two GTK windows) as a user's does.
TEST_F(PlayerWindow, AFileOrALinkDroppedOnTheWindowOpens) {
    ASSERT_FALSE(moving_clip().empty()) << "ffmpeg could not make the clip";
    test_support::loopback_http_server server{clip_folder()};
    struct drop_case {
        char const* what;
        std::vector<std::string> offer;  // drag_source.py's arguments
    };
    for (auto const& [what, offer] :
         {drop_case{"a file", {moving_clip().string()}},
          drop_case{"a link", {"--text", server.url(moving_clip().filename().string()) + "\r\n"}}}) {
        SCOPED_TRACE(what);
        process source;
        ASSERT_NO_FATAL_FAILURE(drop_on_picture(offer, source));
        auto area = media_area();
        ASSERT_TRUE(area);
        EXPECT_TRUE(eventually([&] { return !pane_showing(); }, 20s)) << "the drop opened nothing";
        EXPECT_FALSE(dialog_showing()) << "a dialog instead of the clip";
        EXPECT_TRUE(eventually([&] { return moving_pictures(*desktop, *area); })) << "the dropped clip does not play";
        source.stop();
        // Back to the pane for the next drop.
        player.stop();
        player = desktop->start({E2E_PLAYER}, "player-again");
        ASSERT_TRUE(eventually([&] { return window_id().has_value() && pane_showing(); }, 20s));
    }
}

std::string clip_path(test_support::loopback_http_server const&) { return moving_clip().string(); }
std::string clip_name(test_support::loopback_http_server const&) { return moving_clip().filename().string(); }
std::string clip_uri(test_support::loopback_http_server const&) { return "file://" + moving_clip().string(); }
std::string clip_address(test_support::loopback_http_server const& server) {
    return server.url(moving_clip().filename().string());
}

INSTANTIATE_TEST_SUITE_P(Forms, LaunchArgument,
                         ::testing::Values(launch_case{"PathFirst", started::first, clip_path},
                                           launch_case{"PathSecond", started::second, clip_path},
                                           launch_case{"RelativePathFirst", started::first, clip_name},
                                           launch_case{"RelativePathSecond", started::second, clip_name},
                                           launch_case{"FileUriFirst", started::first, clip_uri},
                                           launch_case{"FileUriSecond", started::second, clip_uri},
                                           launch_case{"AddressFirst", started::first, clip_address},
                                           launch_case{"AddressSecond", started::second, clip_address}),
                         [](auto const& info) { return std::string{info.param.name}; });

// The picture reaches the screen in its colours whichever renderer GTK draws with: a cairo node over
// the picture's bytes, or a texture of them for GL.
class Renderer : public PlayerWindow, public ::testing::WithParamInterface<char const*> {};

TEST_P(Renderer, ShowsThePictureInItsColours) {
    ASSERT_FALSE(red_clip().empty()) << "ffmpeg could not make the clip";
    player.stop();
    player = desktop->start({E2E_PLAYER}, std::string{"player-"} + GetParam(), {{"GSK_RENDERER", GetParam()}});
    ASSERT_TRUE(eventually([&] { return window_id().has_value() && pane_showing(); }, 30s)) << "no window appeared";
    type(red_clip().string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    auto media = media_area();
    ASSERT_TRUE(media) << "no media area in the accessible tree";
    int r = 0, g = 0, b = 0;
    EXPECT_TRUE(eventually([&] {
        auto shot = desktop->screenshot();
        if (shot.rgb.empty()) return false;
        auto const* middle = shot.at(media->x + media->width / 2, media->y + media->height / 3);
        r = middle[0], g = middle[1], b = middle[2];
        return r > 200 && g < 60 && b < 60;
    })) << "the middle of the picture is " << r << "," << g << "," << b << ", not red";
}

INSTANTIATE_TEST_SUITE_P(Gtk, Renderer, ::testing::Values("cairo", "gl"));

// The moving clip with its tone, opened both ways a user has, plays pictures and sound to its end.
enum class opened_by { address_over_http, file_chooser };

class OpenedClip : public PlayerWindow, public ::testing::WithParamInterface<opened_by> {};

TEST_P(OpenedClip, PlaysMovingPicturesAndItsToneToTheEnd) {
    ASSERT_FALSE(moving_clip().empty()) << "ffmpeg could not make the clip";
    auto played = desktop->folder() / "played.raw";
    restart_hearing(played);
    if (HasFatalFailure()) return;
    test_support::loopback_http_server server{moving_clip().parent_path()};
    if (GetParam() == opened_by::address_over_http) {
        type(server.url(moving_clip().filename().string()));
        key("Return");
    } else {
        choose_file(moving_clip());
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    auto media = media_area();
    ASSERT_TRUE(media) << "no media area in the accessible tree";
    auto const& area = *media;
    EXPECT_TRUE(eventually([&] { return moving_pictures(*desktop, area); }))
        << "the media area showed no moving pictures";
    // At the end playback rests, paused at the start: the pictures stop and Play is offered again.
    EXPECT_TRUE(eventually([&] { return find_text("Play").has_value() && still(*desktop, area); }, 30s))
        << "playback did not come to its end";
    EXPECT_TRUE(find_text("0:00")) << "playback did not go back to the start at its end";
    auto samples = samples_in(played);
    auto loud = std::count_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.01f; });
    EXPECT_GT(loud, 44100 * 2) << "the device did not play the clip's sound";
    EXPECT_NEAR(zero_crossings_per_second(samples, 44100), 880, 88) << "not the clip's 440 Hz tone";
}

INSTANTIATE_TEST_SUITE_P(BothWays, OpenedClip, ::testing::Values(opened_by::address_over_http, opened_by::file_chooser),
                         [](auto const& info) {
                             return info.param == opened_by::address_over_http ? "AddressOverHttp" : "FileChooser";
                         });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Whether the player's process has mapped the media-source component.
bool component_loaded(int pid) { return mappings_of(pid, "quillmark.so") > 0; }

// The window waiting for its user costs only itself: the component and its libraries load once an
// address is being typed, before it is entered.
TEST_F(PlayerWindow, TheComponentLoadsOnceAnAddressIsTypedNotBefore) {
    // The window is ready for keys: start-up and its idle moments are over.
    EXPECT_FALSE(component_loaded(player.pid())) << "the waiting window loaded the component";
    type("/no");
    EXPECT_TRUE(eventually([&] { return component_loaded(player.pid()); })) << "typing did not load the component";
}

}  // namespace
}  // namespace e2e
