/*
 * Feeds small tables of input to the functions of platform::desktop that turn what the system
 * delivers into what the player needs: an address from a command line or a drop, a window title, a
 * virtual key, a file filter, a start folder, a time as text and a choice of renderer. Each test
 * calls one function and compares its result, and no state passes from one test to the next. An
 * input that gives nothing to open is expected as std::nullopt, not as an empty string. Only the
 * command line test creates files, in a folder it removes again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/desktop/dropped_address.h"
#include "platform/desktop/file_chooser.h"
#include "platform/desktop/key_mapping.h"
#include "platform/desktop/launch_target.h"
#include "platform/desktop/playback_actions.h"
#include "platform/desktop/renderer_choice.h"
#include "platform/desktop/window_title.h"

namespace {

using namespace platform;
using xaml::VirtualKey;

// What a command line opens: its first argument that is no option, a path made absolute against the
// folder the command ran in, an address or file:// URI as given.
TEST(DesktopLaunchTarget, IsTheFirstArgumentThatIsNoOptionAsTheAddressBoxTakesIt) {
    // The process id keeps two test runs at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("launch-target-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "films");
    // The part before the colon could be read as a URI scheme, so this file has to exist for
    // "clip:1.mp4" to be expected as a path. It can stay empty.
    std::ofstream{folder / "films" / "clip:1.mp4"} << "";
    struct Case {
        std::vector<std::string> arguments;
        // Empty where there is nothing to open: no arguments, an option alone, or an empty string.
        std::optional<std::string> target;
    };
    std::string const base = (folder / "films").string();
    // Relative paths are joined to the folder and their dots resolved: "../music/tone.mp3" from
    // films gives music/tone.mp3 beside it, although no such file exists. After a lone "--" an
    // argument counts as a path even if it begins with a dash, as "-dash.mp4" does.
    for (auto const& [arguments, target] : std::vector<Case>{
             {{"clip.mp4"}, base + "/clip.mp4"},
             {{"../music/tone.mp3"}, folder.string() + "/music/tone.mp3"},
             {{"./a/../clip.mp4"}, base + "/clip.mp4"},
             {{"/srv/media/clip.mp4"}, "/srv/media/clip.mp4"},
             {{"file:///srv/media/my%20clip.mp4"}, "file:///srv/media/my%20clip.mp4"},
             {{"https://example.com/live.m3u8"}, "https://example.com/live.m3u8"},
             {{"rtsp://camera.local/stream"}, "rtsp://camera.local/stream"},
             {{"clip:1.mp4"}, base + "/clip:1.mp4"},  // a file of that name is here
             {{"--verbose", "clip.mp4", "other.mp4"}, base + "/clip.mp4"},
             {{"--", "-dash.mp4"}, base + "/-dash.mp4"},
             {{}, std::nullopt},
             {{"--gapplication-service"}, std::nullopt},
             {{""}, std::nullopt},
         }) {
        // Brackets keep an empty argument visible in a failure message, as "[]".
        std::string shown;
        for (auto const& argument : arguments) shown += "[" + argument + "]";
        // EXPECT, not ASSERT, so that after a mismatch the other rows still run and the folder is
        // still removed.
        EXPECT_EQ(platform::desktop::launch_target(arguments, folder / "films"), target) << shown;
    }
    std::filesystem::remove_all(folder);
}

// What a drop opens: the first file (its path, or its URI when it is no local file), or the first
// link of a text that is no comment, trimmed.
TEST(DesktopDrop, OpensTheFirstFileOrLinkOfWhatWasDropped) {
    // Wraps the text in a GValue, the form in which GTK hands over a drop. The value holds its own
    // copy of the text until g_value_unset frees it, so the address is worked out before that.
    auto text = [](char const* dropped) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_STRING);
        g_value_set_string(&value, dropped);
        auto address = platform::desktop::dropped_address(&value);
        g_value_unset(&value);
        return address;
    };
    EXPECT_EQ(text("  https://example.com/live.m3u8 \r\n"), "https://example.com/live.m3u8");
    EXPECT_EQ(text("# from a browser\r\nhttp://a/1.mp4\r\nhttp://a/2.mp4\r\n"), "http://a/1.mp4");
    EXPECT_EQ(text("/home/u/clip.mp4"), "/home/u/clip.mp4");
    EXPECT_EQ(text(" \r\n\t"), std::nullopt);
    EXPECT_EQ(text(""), std::nullopt);

    // Takes over the references of the files it is given: g_file_new_for_path and
    // g_file_new_for_uri each return a new one, and freeing the list at the end drops it.
    auto files = [](std::vector<GFile*> dropped) {
        GSList* list = nullptr;
        // Appending to an empty list makes a new head, so the result has to be stored.
        for (GFile* file : dropped) list = g_slist_append(list, file);
        GValue value = G_VALUE_INIT;
        g_value_init(&value, GDK_TYPE_FILE_LIST);
        // The file list holds its own references, and the value takes that list over without
        // another copy. g_value_unset therefore frees the file list, while the GSList remains this
        // lambda's to free.
        g_value_take_boxed(&value, gdk_file_list_new_from_list(list));
        auto address = platform::desktop::dropped_address(&value);
        g_value_unset(&value);
        g_slist_free_full(list, g_object_unref);
        return address;
    };
    EXPECT_EQ(files({g_file_new_for_path("/home/u/my clip.mp4"), g_file_new_for_path("/home/u/b.mp4")}),
              "/home/u/my clip.mp4");
    // A URI stays percent-encoded, while the local path above comes back with its plain space.
    EXPECT_EQ(files({g_file_new_for_uri("https://example.com/a%20b.mp4")}), "https://example.com/a%20b.mp4");
    EXPECT_EQ(files({}), std::nullopt);
}

// The window is named after what plays: its title tag, else its file's name or its server.
TEST(DesktopWindowTitle, NamesWhatPlays) {
    using platform::media::MediaElementState;
    auto described = [](char16_t const* title, char16_t const* name) {
        platform::media::MediaDescription description;
        description.title = platform::foundation::hstring{title};
        description.name = platform::foundation::hstring{name};
        return description;
    };
    struct Case {
        MediaElementState state;
        platform::media::MediaDescription description;
        std::string title;
    };
    // A title wins over a name. Without one, a path is cut to its last part and an address to its
    // server and port, so the user, path and query around example.com:8443 are gone. In the states
    // Opening and Closed the application's name stands alone, even though a title is known.
    for (auto const& [state, description, title] : std::vector<Case>{
             {MediaElementState::Playing, described(u"Test tone", u"/srv/tone.mp3"), "Test tone \u2014 Tavolinquester"},
             {MediaElementState::Paused, described(u"", u"/srv/films/my clip.mp4"),
              "my clip.mp4 \u2014 Tavolinquester"},
             {MediaElementState::Buffering, described(u"", u"https://user@example.com:8443/live/index.m3u8?t=1"),
              "example.com:8443 \u2014 Tavolinquester"},
             {MediaElementState::Playing, described(u"", u"picked.webm"), "picked.webm \u2014 Tavolinquester"},
             {MediaElementState::Playing, described(u"", u""), "Tavolinquester"},
             {MediaElementState::Opening, described(u"Test tone", u"/srv/tone.mp3"), "Tavolinquester"},
             {MediaElementState::Closed, described(u"Test tone", u"/srv/tone.mp3"), "Tavolinquester"},
         })
        EXPECT_EQ(platform::desktop::window_title(state, description), title);
}

// Both cases of a letter give one virtual key, as do Return and the keypad's Enter. A key without
// a counterpart, here a dead accent, gives None.
TEST(DesktopKeys, GdkKeyValuesMapToVirtualKeys) {
    struct Case {
        guint keyval;
        VirtualKey key;
    };
    for (auto const& [keyval, key] : std::vector<Case>{
             {GDK_KEY_Return, VirtualKey::Enter},
             {GDK_KEY_KP_Enter, VirtualKey::Enter},
             {GDK_KEY_space, VirtualKey::Space},
             {GDK_KEY_Escape, VirtualKey::Escape},
             {GDK_KEY_a, VirtualKey::A},
             {GDK_KEY_A, VirtualKey::A},
             {GDK_KEY_f, VirtualKey::F},
             {GDK_KEY_m, VirtualKey::M},
             {GDK_KEY_Left, VirtualKey::Left},
             {GDK_KEY_F11, VirtualKey::F11},
             {GDK_KEY_BackSpace, VirtualKey::Back},
             {GDK_KEY_dead_acute, VirtualKey::None},
         }) {
        EXPECT_EQ(desktop::virtual_key_for(keyval), key) << gdk_keyval_name(keyval);
    }
}

TEST(DesktopFileChooser, TypeFiltersBecomeSuffixesAndTheStarEveryFile) {
    auto every = desktop::filter_for({foundation::hstring{u"*"}});
    EXPECT_TRUE(every.everyFile);
    auto some = desktop::filter_for({foundation::hstring{u".mp4"}, foundation::hstring{u".WebM"}});
    EXPECT_FALSE(some.everyFile);
    // Only the number is checked, so the test leaves open whether ".WebM" keeps its capitals.
    EXPECT_EQ(some.suffixes.size(), 2u);
}

TEST(DesktopFileChooser, TheVideosLocationStartsInTheVideosFolderOrAtHome) {
    auto videos = desktop::start_folder(storage::PickerLocationId::VideosLibrary);
    // The path differs between users and machines, so the test asks only that the folder exists.
    EXPECT_TRUE(std::filesystem::is_directory(videos)) << videos;
    auto unspecified = desktop::start_folder(storage::PickerLocationId::Unspecified);
    EXPECT_TRUE(std::filesystem::is_directory(unspecified)) << unspecified;
}

TEST(DesktopClock, TimesShowAsMinutesAndSecondsAndHoursFromAnHourOn) {
    struct shown {
        std::int64_t microseconds;
        char const* text;
    };
    // Parts of a second are dropped, not rounded: 59'999'999 microseconds is still "0:59". Minutes
    // get a leading zero only once there are hours, so 3,725 seconds, which is 1 hour, 2 minutes
    // and 5 seconds, shows as "1:02:05". A negative time shows as zero.
    for (auto const& [microseconds, text] : {shown{0, "0:00"}, shown{999'999, "0:00"}, shown{59'999'999, "0:59"},
                                             shown{61'000'000, "1:01"}, shown{3'599'000'000, "59:59"},
                                             shown{3'600'000'000, "1:00:00"}, shown{3'725'000'000, "1:02:05"},
                                             shown{-5'000'000, "0:00"}})
        EXPECT_EQ(platform::desktop::clock_text(microseconds), text) << microseconds;
}

TEST(DesktopRenderer, WithoutAGraphicsDeviceCairoDrawsAndGlStaysOff) {
    // The first three members are the input, with null for a setting that is unset; gsk and gdk
    // are the expected choice, with nullopt where nothing is to be changed.
    struct decided {
        char const* renderer;
        char const* debug;
        bool device;
        std::optional<std::string> gsk, gdk;
    };
    // An empty setting counts as unset. Existing debug flags are kept and the new one is added
    // after a comma, so "misc" becomes "misc,gl-disable"; a flag already present is not added
    // twice.
    for (auto const& c : {
             decided{nullptr, nullptr, false, "cairo", "gl-disable"},
             decided{"", "", false, "cairo", "gl-disable"},
             decided{nullptr, "misc", false, "cairo", "misc,gl-disable"},
             decided{nullptr, "gl-disable", false, "cairo", std::nullopt},  // already off
             decided{"gl", nullptr, false, std::nullopt, std::nullopt},     // the user's choice stands
             decided{nullptr, nullptr, true, std::nullopt, std::nullopt},   // a GPU: GTK decides
         }) {
        auto choice = desktop::choose_renderer(c.renderer, c.debug, c.device);
        EXPECT_EQ(choice.gskRenderer, c.gsk) << (c.renderer ? c.renderer : "(unset)") << " " << c.device;
        EXPECT_EQ(choice.gdkDebug, c.gdk) << (c.debug ? c.debug : "(unset)") << " " << c.device;
    }
}

}  // namespace
