#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/desktop/session/dropped_address.h"
#include "platform/desktop/session/launch_target.h"
#include "platform/desktop/session/player_state.h"
#include "platform/desktop/session/track_memory.h"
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

// Subtitle files in a drop go to the video, never to the address box: what opens is the first of the
// rest; the local subtitle files come apart, in their order, from file lists and from texts alike.
TEST(DesktopDrop, TakesSubtitleFilesApartFromWhatOpens) {
    struct drop_case {
        char const* what;
        std::vector<std::string> files;  // paths, or a text when `text` is set
        char const* text;
        std::optional<std::string> opens;
        std::vector<std::string> subtitles;
    };
    drop_case const cases[] = {
        {"a subtitle file alone", {"/home/u/film.srt"}, nullptr, std::nullopt, {"/home/u/film.srt"}},
        {"media and subtitles", {"/home/u/Film.SRT", "/home/u/film.mkv", "/home/u/film.de.ass"}, nullptr,
         "/home/u/film.mkv", {"/home/u/Film.SRT", "/home/u/film.de.ass"}},
        {"every kind", {"/a/1.srt", "/a/2.ass", "/a/3.ssa", "/a/4.vtt", "/a/5.sub"}, nullptr, std::nullopt,
         {"/a/1.srt", "/a/2.ass", "/a/3.ssa", "/a/4.vtt", "/a/5.sub"}},
        {"no subtitles", {"/a/film.mp4", "/a/srt.mp4"}, nullptr, "/a/film.mp4", {}},
        {"a link list", {}, "file:///home/u/my%20film.vtt\r\nfile:///home/u/my%20film.mp4\r\n",
         "file:///home/u/my%20film.mp4", {"/home/u/my film.vtt"}},
        {"a path as text", {}, "/home/u/talk.srt", std::nullopt, {"/home/u/talk.srt"}},
        // Over the network a subtitle file is no local file: it opens as it always did.
        {"a remote one", {}, "https://example.com/talk.srt", "https://example.com/talk.srt", {}},
    };
    for (auto const& drop : cases) {
        SCOPED_TRACE(drop.what);
        GValue value = G_VALUE_INIT;
        GSList* list = nullptr;
        if (drop.text) {
            g_value_init(&value, G_TYPE_STRING);
            g_value_set_string(&value, drop.text);
        } else {
            for (auto const& path : drop.files) list = g_slist_append(list, g_file_new_for_path(path.c_str()));
            g_value_init(&value, GDK_TYPE_FILE_LIST);
            g_value_take_boxed(&value, gdk_file_list_new_from_list(list));
        }
        EXPECT_EQ(platform::desktop::dropped_address(&value), drop.opens);
        EXPECT_EQ(platform::desktop::dropped_subtitle_files(&value), drop.subtitles);
        g_value_unset(&value);
        g_slist_free_full(list, g_object_unref);
    }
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
             {MediaElementState::Buffering, described(u"", u"https://user@example.com:8443/?t=1"),
              "example.com:8443 \u2014 Tavolinquester"},
             {MediaElementState::Buffering, described(u"", u"https://example.com/live/index.m3u8?t=1"),
              "index.m3u8 \u2014 Tavolinquester"},
             {MediaElementState::Playing, described(u"", u"picked.webm"), "picked.webm \u2014 Tavolinquester"},
             {MediaElementState::Playing, described(u"", u""), "Tavolinquester"},
             {MediaElementState::Opening, described(u"Test tone", u"/srv/tone.mp3"), "Tavolinquester"},
             {MediaElementState::Closed, described(u"Test tone", u"/srv/tone.mp3"), "Tavolinquester"},
         })
        EXPECT_EQ(platform::desktop::window_title(state, description), title);
}

// Within a chapter with a title, the title names it first; an untitled chapter, or a position
// before the first chapter, leaves the media's name alone.
TEST(DesktopWindowTitle, NamesTheChapterPlaying) {
    using platform::foundation::hstring;
    using platform::media::MediaElementState;
    platform::media::MediaDescription description;
    description.title = hstring{u"Film"};
    description.chapters = {{1'000'000, 5'000'000, hstring{u"Opening"}},
                            {5'000'000, 9'000'000, hstring{}},
                            {9'000'000, 12'000'000, hstring{u"The Bridge"}}};
    struct Case {
        MediaElementState state;
        std::int64_t position;
        std::string title;
    };
    for (auto const& [state, position, title] : std::vector<Case>{
             {MediaElementState::Playing, 0, "Film \u2014 Tavolinquester"},
             {MediaElementState::Playing, 1'000'000, "Opening \u2014 Film \u2014 Tavolinquester"},
             {MediaElementState::Paused, 6'000'000, "Film \u2014 Tavolinquester"},
             {MediaElementState::Playing, 11'000'000, "The Bridge \u2014 Film \u2014 Tavolinquester"},
             {MediaElementState::Closed, 11'000'000, "Tavolinquester"},
         })
        EXPECT_EQ(platform::desktop::window_title(state, description, position), title) << position;
}

// Network media is named by its title tag, else by the last part of its address's path as a
// person reads it, else by its server; what would decode to something unreadable stays as written.
TEST(DesktopMediaTitle, NamesNetworkMediaByItsPathElseItsServer) {
    struct Case {
        char16_t const* title;
        char16_t const* name;
        std::string named;
    };
    for (auto const& [title, name, named] : std::vector<Case>{
             {u"Live news", u"https://example.com/live/index.m3u8", "Live news"},
             {u"", u"https://example.com/films/my%20clip.mp4?t=10#start", "my clip.mp4"},
             {u"", u"https://example.com/live/index.m3u8?token=a/b", "index.m3u8"},
             {u"", u"http://example.com/shows/episode-1/", "episode-1"},
             {u"", u"rtsp://camera.local:554/stream1", "stream1"},
             {u"", u"https://example.com/caf%C3%A9%2B.mp3", "caf\u00e9+.mp3"},
             {u"", u"https://example.com", "example.com"},
             {u"", u"https://user:secret@example.com:8443/?t=1", "example.com:8443"},
             {u"", u"udp://@239.0.0.1:1234", "239.0.0.1:1234"},
             {u"", u"https://example.com/bad%ZZname.mp4", "bad%ZZname.mp4"},
             {u"", u"https://example.com/a%00b%0A.mp4", "a%00b%0A.mp4"},
             {u"", u"https://example.com/%FF%FE.mp4", "%FF%FE.mp4"},
             {u"", u"https://example.com/100%", "100%"},
             {u"", u"/srv/films/my%20clip.mp4", "my%20clip.mp4"},  // a file's name is its own
         }) {
        platform::media::MediaDescription description;
        description.title = platform::foundation::hstring{title};
        description.name = platform::foundation::hstring{name};
        EXPECT_EQ(platform::desktop::media_title(description), named) << platform::foundation::hstring{name}.to_utf8();
    }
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

// A subtitle file typed or handed over goes to a video, or is refused: it is never offered again.
TEST(DesktopPlayerState, ASubtitleFileIsNoRecentAddress) {
    platform::desktop::player_state state;
    state.entered("/srv/films/film.mkv");
    for (char const* file : {"/srv/films/film.srt", "/srv/films/Film.ASS", "film.vtt", "file:///srv/a.ssa",
                             "/srv/films/film.sub"})
        state.entered(file);
    EXPECT_EQ(state.recent, std::vector<std::string>{"/srv/films/film.mkv"});
}

TEST(DesktopPlayerState, WhatIsWrittenIsReadBack) {
    using platform::desktop::player_state;
    state_folder folder;
    player_state state;
    state.volume = 0.25;
    state.muted = true;
    state.even_loudness = true;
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
    EXPECT_TRUE(read.even_loudness);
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
        return s.volume == 0.5 && !s.muted && !s.even_loudness && s.width == 1024 && s.height == 640 && !s.maximized && s.recent.empty() &&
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
             header + "even-loudness 2\n",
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

// Per media the tracks chosen are kept with its place, the latest 200 media, in lines the version
// before skips: it reads the places as it always did.
TEST(DesktopPlayerState, KeepsTheTracksChosenPerMediaForTheLatestMedia) {
    using platform::desktop::player_state;
    using platform::desktop::track_choice;
    state_folder folder;
    player_state state;
    track_choice const german{false, "deu", "track", -1}, off{true, {}, {}, -1}, second{false, {}, "forced", 1};
    state.left_at("/srv/show/e01.mkv", 300'000'000);
    state.chose_tracks("/srv/show/e01.mkv", "eng+deu/eng+deu", german, off);
    state.chose_tracks("/srv/films/untagged.mp4", "?+?/?", track_choice{false, {}, "track", 1}, second);
    state.chose_tracks("/srv/films/sound.mp3", "eng/", track_choice{false, "eng", "track", -1}, std::nullopt);
    state.chose_tracks("/srv/bad.mkv", "eng deu/", german, off);  // would not read back: not kept
    state.chose_tracks("/srv/bad.mkv", "eng/", off, off);         // sound is never off
    state.chose_tracks("/srv/bad.mkv", "eng/", track_choice{false, "d e", "track", -1}, off);
    auto file = folder.path / "state";
    ASSERT_TRUE(state.write(file));

    std::ifstream in{file};
    std::string text{std::istreambuf_iterator<char>{in}, {}};
    EXPECT_NE(text.find("\nposition 300000000 /srv/show/e01.mkv\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntracks eng+deu/eng+deu deu:track off /srv/show/e01.mkv\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntracks ?+?/? #1:track #1:forced /srv/films/untagged.mp4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntracks eng/ eng:track - /srv/films/sound.mp3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("/srv/bad.mkv"), std::string::npos) << text;

    player_state read = player_state::read(file);
    EXPECT_EQ(read.position_of("/srv/show/e01.mkv"), 300'000'000);
    auto own = read.tracks_for("/srv/show/e01.mkv", "eng+deu/eng+deu");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->audio, german);
    EXPECT_EQ(own->subtitles, off);
    // The next episode, never played, of the same languages: the same choice. Other languages: none.
    auto next = read.tracks_for("/srv/show/e02.mkv", "eng+deu/eng+deu");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->audio, german);
    EXPECT_EQ(next->subtitles, off);
    EXPECT_FALSE(read.tracks_for("/srv/show/e02.mkv", "eng+fra/eng+fra"));
    // Tracks without languages say nothing of another media's: only its own choice is taken.
    auto untagged = read.tracks_for("/srv/films/untagged.mp4", "?+?/?");
    ASSERT_TRUE(untagged);
    EXPECT_EQ(untagged->subtitles, second);
    EXPECT_FALSE(read.tracks_for("/srv/films/other.mp4", "?+?/?"));
    EXPECT_EQ(read.tracks_for("/srv/films/sound.mp3", "eng/")->subtitles, std::nullopt);
    // Forgetting where it was left keeps its tracks.
    read.forget_position("/srv/show/e01.mkv");
    EXPECT_EQ(read.position_of("/srv/show/e01.mkv"), std::nullopt);
    EXPECT_TRUE(read.tracks_for("/srv/show/e01.mkv", "eng+deu/eng+deu"));

    // The latest 200 media, each once, however they were kept.
    player_state many;
    for (int i = 0; i < 260; ++i) {
        std::string media = "/srv/many/" + std::to_string(i) + ".mkv";
        if (i % 2)
            many.left_at(media, 1'000'000 * i);
        else
            many.chose_tracks(media, "eng/", track_choice{false, "eng", "track", -1}, std::nullopt);
    }
    many.left_at("/srv/many/100.mkv", 5'000'000);  // played again: the latest, once
    ASSERT_EQ(many.positions.size(), player_state::most_media);
    EXPECT_EQ(many.positions.front().media, "/srv/many/100.mkv");
    EXPECT_TRUE(many.positions.front().languages == "eng/") << "its tracks went";
    EXPECT_EQ(many.positions[1].media, "/srv/many/259.mkv");
    EXPECT_EQ(many.position_of("/srv/many/60.mkv"), std::nullopt) << "older than the latest 200";
    ASSERT_TRUE(many.write(file));
    // A file holding more (written by hand) is read to the latest 200.
    {
        std::ofstream more{file, std::ios::app};
        for (int i = 0; i < 50; ++i) more << "position 7000000 /srv/more/" << i << ".mkv\n";
    }
    player_state reread = player_state::read(file);
    EXPECT_EQ(reread.positions.size(), player_state::most_media);
    EXPECT_EQ(reread.position_of("/srv/many/100.mkv"), 5'000'000);
    EXPECT_EQ(reread.position_of("/srv/more/0.mkv"), std::nullopt);
}

// A damaged line of tracks gives the defaults, as any damaged line does.
TEST(DesktopPlayerState, ADamagedLineOfTracksGivesTheDefaults) {
    using platform::desktop::player_state;
    state_folder folder;
    std::string const header =
        "# Tavolinquester's state: written by the player when it changes, read when it starts.\n";
    for (std::string const& line : {
             std::string{"tracks\n"},
             std::string{"tracks eng/deu\n"},
             std::string{"tracks eng/deu deu:track\n"},
             std::string{"tracks eng/deu deu:track off\n"},
             std::string{"tracks eng/deu deu:unknown off /srv/a.mkv\n"},
             std::string{"tracks eng/deu deu off /srv/a.mkv\n"},
             std::string{"tracks eng/deu #x:track off /srv/a.mkv\n"},
             std::string{"tracks eng/deu #-1:track off /srv/a.mkv\n"},
             std::string{"tracks eng/deu off off /srv/a.mkv\n"},
             std::string{"tracks eng/deu - off /srv/a.mkv\n"},
             std::string{"tracks eng/deu d\xc3\xa9:track off /srv/a.mkv\n"},
         }) {
        std::ofstream{folder.path / "state", std::ios::binary | std::ios::trunc} << header << "volume 0.3\n" << line;
        player_state read = player_state::read(folder.path / "state");
        EXPECT_DOUBLE_EQ(read.volume, 0.5) << line;
        EXPECT_TRUE(read.positions.empty()) << line;
    }
}

// The sound delay is kept per device, the latest devices, held within ±10 s in whole steps; a line
// that does not read gives the defaults, as every damaged line does.
TEST(DesktopPlayerState, KeepsTheSoundDelayPerDeviceWithinItsBound) {
    using platform::desktop::player_state;
    state_folder folder;
    player_state state;
    state.sound_delay("Headphones (Bluetooth)", 300'000);
    state.sound_delay("Built-in Audio Analog Stereo", -200'000);
    state.sound_delay("Far away", 99'000'000);
    state.sound_delay("Forgotten", 100'000);
    state.sound_delay("Forgotten", 0);
    state.sound_delay("", 100'000);  // no name: nothing to key it by
    for (int i = 0; i < 20; ++i) state.sound_delay("Old " + std::to_string(i), 100'000);
    state.sound_delay("Headphones (Bluetooth)", 300'000);  // used again: among the latest
    auto file = folder.path / "state";
    ASSERT_TRUE(state.write(file));
    player_state read = player_state::read(file);
    EXPECT_EQ(read.sound_delay_of("Headphones (Bluetooth)"), 300'000);
    EXPECT_EQ(read.sound_delay_of("Forgotten"), 0);
    EXPECT_EQ(read.sound_delay_of(""), 0);
    EXPECT_EQ(read.sound_delay_of("Old 19"), 100'000);
    EXPECT_EQ(read.sound_delay_of("Built-in Audio Analog Stereo"), 0) << "more devices kept than the latest";
    EXPECT_EQ(read.soundDelays.size(), player_state::most_devices);

    std::string const header =
        "# Tavolinquester's state: written by the player when it changes, read when it starts.\n";
    struct line {
        std::string text;
        std::optional<std::int64_t> read;  // for "Dev"; none: the defaults stand
    };
    for (auto const& [text, expected] : std::vector<line>{
             {"sound-delay 300000 Dev\n", 300'000},
             {"sound-delay -20000000 Dev\n", -10'000'000},
             {"sound-delay 120000 Dev\n", 100'000},
             {"sound-delay 0 Dev\n", 0},
             {"sound-delay 300000 Dev\nsound-delay 500000 Dev\n", 300'000},
             {"sound-delay\n", std::nullopt},
             {"sound-delay 300000\n", std::nullopt},
             {"sound-delay late Dev\n", std::nullopt},
             {"sound-delay 1e5 Dev\n", std::nullopt},
             {"sound-delay 99999999999999999999 Dev\n", std::nullopt},
         }) {
        std::ofstream{file, std::ios::binary | std::ios::trunc} << header << "volume 0.3\n" << text;
        player_state kept = player_state::read(file);
        if (!expected) {
            EXPECT_DOUBLE_EQ(kept.volume, 0.5) << text;
            EXPECT_TRUE(kept.soundDelays.empty()) << text;
        } else {
            EXPECT_DOUBLE_EQ(kept.volume, 0.3) << text;
            EXPECT_EQ(kept.sound_delay_of("Dev"), *expected) << text;
        }
    }
}

// The tracks chosen are named by language and kind, so the next episode with its tracks in another
// order plays the same; by their place only where they have no language.
TEST(DesktopTrackMemory, ChoosesTheSameLanguageAndKindElseThePlace) {
    using platform::desktop::choice_of;
    using platform::desktop::track_choice;
    using platform::desktop::track_for;
    using platform::desktop::track_languages;
    auto track = [](char16_t const* language, bool forced = false, bool external = false) {
        platform::media::TrackInfo info;
        info.language = platform::foundation::hstring{language};
        info.isForced = forced;
        info.isExternal = external;
        return info;
    };
    std::vector<platform::media::TrackInfo> const first{track(u"eng"), track(u"deu")};
    std::vector<platform::media::TrackInfo> const subtitles{track(u"eng"), track(u"deu"),  track(u"deu", true),
                                                            track(u""),    track(u"FR a"), track(u"eng", false, true)};
    EXPECT_EQ(track_languages(first, subtitles), "eng+deu/eng+deu+deu+?+fra+eng");
    EXPECT_EQ(track_languages(first, {}), "eng+deu/");
    EXPECT_EQ(choice_of(first, 1), (track_choice{false, "deu", "track", -1}));
    EXPECT_EQ(choice_of(subtitles, 2), (track_choice{false, "deu", "forced", -1}));
    EXPECT_EQ(choice_of(subtitles, 3), (track_choice{false, "", "track", 3}));
    EXPECT_EQ(choice_of(subtitles, 5), (track_choice{false, "eng", "file", -1}));
    EXPECT_EQ(choice_of(subtitles, -1), (track_choice{true, {}, {}, -1}));

    std::vector<platform::media::TrackInfo> const reordered{track(u"DEU", true), track(u"eng"), track(u"deu")};
    struct Case {
        track_choice choice;
        std::optional<std::int32_t> track;
    };
    for (auto const& [choice, found] : std::vector<Case>{
             {{false, "deu", "track", -1}, 2},  // the same language and kind, wherever it is
             {{false, "deu", "forced", -1}, 0},
             {{false, "deu", "file", -1}, 0},  // no such kind: the language alone
             {{false, "eng", "track", -1}, 1},
             {{false, "fra", "track", -1}, std::nullopt},
             {{true, {}, {}, -1}, -1},                 // off
             {{false, "", "track", 1}, std::nullopt},  // that place has a language: not the same track
         })
        EXPECT_EQ(track_for(reordered, choice), found) << choice.language << ":" << choice.kind << " #" << choice.index;
    std::vector<platform::media::TrackInfo> const untagged{track(u""), track(u"")};
    EXPECT_EQ(track_for(untagged, track_choice{false, "", "track", 1}), 1);
    EXPECT_EQ(track_for(untagged, track_choice{false, "", "track", 2}), std::nullopt);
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
