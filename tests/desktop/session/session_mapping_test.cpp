#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/desktop/session/dropped_address.h"
#include "platform/desktop/session/launch_target.h"
#include "platform/desktop/session/player_state.h"
#include "platform/desktop/session/window_title.h"

namespace {

using namespace platform;

// What a command line opens: its first argument that is no option, a path made absolute against the
// folder the command ran in, an address or file:// URI as given.
TEST(DesktopLaunchTarget, IsTheFirstArgumentThatIsNoOptionAsTheAddressBoxTakesIt) {
    auto folder = std::filesystem::temp_directory_path() / ("launch-target-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "films");
    std::ofstream{folder / "films" / "clip:1.mp4"} << "";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> target;
    };
    std::string const base = (folder / "films").string();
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
        std::string shown;
        for (auto const& argument : arguments) shown += "[" + argument + "]";
        EXPECT_EQ(platform::desktop::launch_target(arguments, folder / "films"), target) << shown;
    }
    std::filesystem::remove_all(folder);
}

// A command line's queue: every argument that is no option, in order, each as the first is taken;
// "--enqueue" asks to add them, unless it comes after "--".
TEST(DesktopLaunchTarget, EveryArgumentThatIsNoOptionIsAnEntry) {
    std::filesystem::path folder{"/srv/films"};
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> targets;
        bool enqueue;
    };
    for (auto const& [arguments, targets, enqueue] : std::vector<Case>{
             {{"a.mp4", "../b.mp4", "https://example.com/c.mp4"},
              {"/srv/films/a.mp4", "/srv/b.mp4", "https://example.com/c.mp4"},
              false},
             {{"--enqueue", "a.mp4", "--verbose", "season"}, {"/srv/films/a.mp4", "/srv/films/season"}, true},
             {{"a.mp4", "--", "--enqueue", "-b.mp4"}, {"/srv/films/a.mp4", "/srv/films/--enqueue", "/srv/films/-b.mp4"},
              false},
             {{"--enqueue"}, {}, true},
             {{}, {}, false},
         }) {
        std::string shown;
        for (auto const& argument : arguments) shown += "[" + argument + "]";
        EXPECT_EQ(platform::desktop::launch_targets(arguments, folder), targets) << shown;
        EXPECT_EQ(platform::desktop::asks_to_enqueue(arguments), enqueue) << shown;
    }
}

// What a drop opens: the first file (its path, or its URI when it is no local file), or the first
// link of a text that is no comment, trimmed.
TEST(DesktopDrop, OpensTheFirstFileOrLinkOfWhatWasDropped) {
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

    auto files = [](std::vector<GFile*> dropped) {
        GSList* list = nullptr;
        for (GFile* file : dropped) list = g_slist_append(list, file);
        GValue value = G_VALUE_INIT;
        g_value_init(&value, GDK_TYPE_FILE_LIST);
        g_value_take_boxed(&value, gdk_file_list_new_from_list(list));
        auto address = platform::desktop::dropped_address(&value);
        g_value_unset(&value);
        g_slist_free_full(list, g_object_unref);
        return address;
    };
    EXPECT_EQ(files({g_file_new_for_path("/home/u/my clip.mp4"), g_file_new_for_path("/home/u/b.mp4")}),
              "/home/u/my clip.mp4");
    EXPECT_EQ(files({g_file_new_for_uri("https://example.com/a%20b.mp4")}), "https://example.com/a%20b.mp4");
    EXPECT_EQ(files({}), std::nullopt);
}

// Everything a drop names, in its order, for the queue.
TEST(DesktopDrop, NamesEveryFileOrLinkDroppedInOrder) {
    GValue text = G_VALUE_INIT;
    g_value_init(&text, G_TYPE_STRING);
    g_value_set_string(&text, "# from a browser\r\nhttp://a/1.mp4\r\n\r\n  http://a/2.mp4 \r\n");
    EXPECT_EQ(platform::desktop::dropped_addresses(&text), (std::vector<std::string>{"http://a/1.mp4", "http://a/2.mp4"}));
    g_value_unset(&text);
    GSList* list = nullptr;
    for (GFile* file : {g_file_new_for_path("/home/u/b.mp4"), g_file_new_for_path("/home/u/a.mp4"),
                        g_file_new_for_uri("https://example.com/c.mp4")})
        list = g_slist_append(list, file);
    GValue files = G_VALUE_INIT;
    g_value_init(&files, GDK_TYPE_FILE_LIST);
    g_value_take_boxed(&files, gdk_file_list_new_from_list(list));
    EXPECT_EQ(platform::desktop::dropped_addresses(&files),
              (std::vector<std::string>{"/home/u/b.mp4", "/home/u/a.mp4", "https://example.com/c.mp4"}));
    g_value_unset(&files);
    g_slist_free_full(list, g_object_unref);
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

// A folder of its own for state files, gone at the end.
struct state_folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("player-state-" + std::to_string(::getpid()));
    state_folder() { std::filesystem::create_directories(path); }
    ~state_folder() {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(path);
    }
};

TEST(DesktopPlayerState, WhatIsWrittenIsReadBack) {
    using platform::desktop::player_state;
    state_folder folder;
    player_state state;
    state.volume = 0.25;
    state.muted = true;
    state.width = 800;
    state.height = 500;
    state.maximized = true;
    for (int i = 0; i < 12; ++i) state.entered("https://example.com/" + std::to_string(i) + ".m3u8");
    state.entered("https://example.com/3.m3u8");  // again: first, once
    state.entered("line\nbreak");                 // not kept: one line an address
    state.left_at("/srv/films/my film.mkv", 754'000'000);
    state.left_at("/srv/films/other.mp4", 1'000'000);
    state.left_at("/srv/films/my film.mkv", 900'000'000);
    auto file = folder.path / "deeper" / "state";
    ASSERT_TRUE(state.write(file));
    EXPECT_FALSE(std::filesystem::exists(folder.path / "deeper" / "state.new"));

    player_state read = player_state::read(file);
    EXPECT_DOUBLE_EQ(read.volume, 0.25);
    EXPECT_TRUE(read.muted);
    EXPECT_EQ(read.width, 800);
    EXPECT_EQ(read.height, 500);
    EXPECT_TRUE(read.maximized);
    ASSERT_EQ(read.recent.size(), player_state::most_recent);
    EXPECT_EQ(read.recent.front(), "https://example.com/3.m3u8");
    EXPECT_EQ(read.recent[1], "https://example.com/11.m3u8");
    EXPECT_EQ(std::count(read.recent.begin(), read.recent.end(), "https://example.com/3.m3u8"), 1);
    EXPECT_EQ(read.position_of("/srv/films/my film.mkv"), 900'000'000);
    EXPECT_EQ(read.position_of("/srv/films/other.mp4"), 1'000'000);
    EXPECT_EQ(read.position_of("/srv/films/none.mp4"), std::nullopt);
    read.forget_position("/srv/films/other.mp4");
    EXPECT_EQ(read.position_of("/srv/films/other.mp4"), std::nullopt);
}

// A file that is missing, unreadable, someone else's or damaged gives the defaults; a write that
// cannot happen leaves the last state as it was.
TEST(DesktopPlayerState, ABrokenFileGivesTheDefaultsAndAFailedWriteKeepsTheLastState) {
    using platform::desktop::player_state;
    state_folder folder;
    std::string const header =
        "# Tavolinquester's state: written by the player when it changes, read when it starts.\n";
    auto defaults = [](player_state const& s) {
        return s.volume == 0.5 && !s.muted && s.width == 1024 && s.height == 640 && !s.maximized && s.recent.empty() &&
               s.positions.empty();
    };
    EXPECT_TRUE(defaults(player_state::read(folder.path / "absent")));
    EXPECT_TRUE(defaults(player_state::read(folder.path))) << "a folder where the file should be";
    for (std::string const& text : {
             std::string{"\x00\x01garbage\xff"},
             std::string{"volume 0.3\n"},  // no header: not ours
             header + "volume 3\n",
             header + "volume nan\n",
             header + "muted yes\n",
             header + "window 800\n",
             header + "window -5 400 0\n",
             header + "position soon /srv/a.mp4\n",
             header + "volume 0.3\n" + std::string(10000, 'x') + "\n",
         }) {
        std::ofstream{folder.path / "state", std::ios::binary | std::ios::trunc} << text;
        EXPECT_TRUE(defaults(player_state::read(folder.path / "state"))) << text.substr(0, 60);
    }
    // A key of a later version is left alone; what this one knows is read.
    std::ofstream{folder.path / "state", std::ios::binary | std::ios::trunc} << header << "volume 0.7\nequaliser on\n";
    EXPECT_DOUBLE_EQ(player_state::read(folder.path / "state").volume, 0.7);

    player_state kept;
    kept.volume = 0.1;
    ASSERT_TRUE(kept.write(folder.path / "state"));
    std::filesystem::permissions(folder.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    player_state other;
    other.volume = 0.9;
    if (::geteuid() != 0) {
        EXPECT_FALSE(other.write(folder.path / "state"));  // root writes anyway
    }
    std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_DOUBLE_EQ(player_state::read(folder.path / "state").volume, 0.1);
    }
}

TEST(DesktopPlayerState, LivesUnderTheStateHome) {
    using platform::desktop::player_state;
    char const* before = std::getenv("XDG_STATE_HOME");
    std::string saved = before ? before : "";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_STATE_HOME", "/var/tmp/state-home", 1);
    EXPECT_EQ(player_state::default_file(), "/var/tmp/state-home/tavolinquester/state");
    ::setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored, as the base directory rules say
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(player_state::default_file(), "/home/someone/.local/state/tavolinquester/state");
    if (before)
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
