#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "player_window.h"

namespace e2e {

namespace {

// Short clips with names of their own, which the window's title shows while each plays.
std::filesystem::path queued_clip(std::string const& name) {
    auto path = clip_folder() / name;
    if (std::filesystem::exists(path)) return path;
    return make_clip(name, moving_picture_and_tone(2));
}

}  // namespace

// The player started with a queue, what its window shows over time.
class PlayQueue : public PlayerWindow {
protected:
    // Starts the player afresh with these arguments, from the clips' folder.
    void start_with(std::vector<std::string> const& arguments, std::string const& log = "player-with-queue") {
        player.stop();
        std::string command = "cd '" + clip_folder().string() + "' && exec '" + E2E_PLAYER + "'";
        for (auto const& argument : arguments) command += " '" + argument + "'";
        player = desktop->start({"/bin/sh", "-c", command}, log, {{"TAVOLINQUESTER_PLAYBACK_REPORT", report.string()}});
        ASSERT_TRUE(eventually([&] { return window_id().has_value(); }, 20s)) << "no window appeared";
    }
    // A later start, handed to the running player.
    void start_again(std::vector<std::string> const& arguments) {
        std::string command = "cd '" + clip_folder().string() + "' && exec '" + E2E_PLAYER + "'";
        for (auto const& argument : arguments) command += " '" + argument + "'";
        auto second = desktop->start({"/bin/sh", "-c", command}, "second-start");
        EXPECT_EQ(second.wait(15s), 0) << "the second start should hand over and end";
    }
    std::string title() const {
        auto id = window_id();
        if (!id) return {};
        auto name = desktop->run("xdotool getwindowname " + *id, 5s).value_or("");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }
    static std::string titled(std::string const& file) { return file + " \u2014 Tavolinquester"; }
    // The titles the window had, one entry per change, until `last` shows or the time is up.
    std::vector<std::string> titles_until(std::string const& last, std::chrono::milliseconds timeout = 40s) {
        std::vector<std::string> seen;
        eventually(
            [&] {
                auto now = title();
                if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
                return now == last;
            },
            timeout);
        return seen;
    }
    // How many times media played to its end, as the playback report says.
    int ends() const {
        std::ifstream lines{report};
        int count = 0;
        for (std::string line; std::getline(lines, line);) count += line.rfind("ended ", 0) == 0;
        return count;
    }

    std::filesystem::path report = desktop_folder_file("queue-report.txt");

private:
    static std::filesystem::path desktop_folder_file(std::string const& name) {
        return clip_folder() / (std::to_string(::getpid()) + "-" + name);
    }
};

// Every argument is an entry; each plays to its end and the next follows, the last ends the queue.
TEST_F(PlayQueue, SeveralArgumentsPlayOneAfterTheOtherToTheEnd) {
    auto a = queued_clip("first.mp4"), b = queued_clip("second.mp4"), c = queued_clip("third.mp4");
    ASSERT_FALSE(a.empty() || b.empty() || c.empty()) << "ffmpeg could not make the clips";
    std::filesystem::remove(report);
    start_with({a.string(), "second.mp4", "file://" + c.string()});
    auto seen = titles_until(titled("third.mp4"));
    std::vector<std::string> played;
    for (auto const& t : seen)
        if (t != "Tavolinquester") played.push_back(t);
    EXPECT_EQ(played, (std::vector<std::string>{titled("first.mp4"), titled("second.mp4"), titled("third.mp4")}));
    EXPECT_TRUE(eventually([&] { return ends() == 3; }, 20s)) << "ended " << ends() << " times";
    EXPECT_FALSE(dialog_showing());
    // The last entry's end is the queue's: nothing starts again.
    EXPECT_EQ(title(), titled("third.mp4"));
    EXPECT_EQ(ends(), 3);
}

// > and < go through the queue as in mpv; < late in an entry starts it again instead.
TEST_F(PlayQueue, GreaterAndLessGoToTheNextAndThePreviousEntry) {
    auto a = make_clip("long-one.mp4", moving_picture_and_tone(12)), b = make_clip("long-two.mp4", moving_picture_and_tone(12));
    ASSERT_FALSE(a.empty() || b.empty()) << "ffmpeg could not make the clips";
    start_with({a.string(), b.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("long-one.mp4"); }, 20s)) << title();
    ASSERT_TRUE(eventually([&] { return find_text("Media") && find_text("Media")->has("focused"); }))
        << "the picture never took the keys";
    key("greater");
    EXPECT_TRUE(eventually([&] { return title() == titled("long-two.mp4"); })) << title();
    key("greater");  // the last entry: nowhere to go, it plays on
    ASSERT_TRUE(eventually([&] { return find_text("Media") && find_text("Media")->has("focused"); }));
    key("less");
    EXPECT_TRUE(eventually([&] { return title() == titled("long-one.mp4"); })) << title();
    // Once 4 s have played, < starts this entry again rather than going back.
    ASSERT_TRUE(eventually([&] { return time_played() >= 4; }, 20s)) << "the first entry did not play on";
    key("less");
    EXPECT_TRUE(eventually([&] { int t = time_played(); return t >= 0 && t <= 2; })) << "played " << time_played();
    EXPECT_EQ(title(), titled("long-one.mp4"));
    EXPECT_FALSE(dialog_showing());
}

// L repeats the entry playing: a short clip plays again at its end, the mode said over the picture.
TEST_F(PlayQueue, LRepeatsThisEntryAtItsEnd) {
    auto a = queued_clip("again.mp4"), b = queued_clip("never.mp4");
    ASSERT_FALSE(a.empty() || b.empty()) << "ffmpeg could not make the clips";
    std::filesystem::remove(report);
    start_with({a.string(), b.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("again.mp4"); }, 20s)) << title();
    ASSERT_TRUE(eventually([&] { return find_text("Media") && find_text("Media")->has("focused"); }));
    key("shift+l");
    EXPECT_TRUE(eventually([&] { return find_text("Repeat: this one").has_value(); })) << "the mode was not said";
    EXPECT_TRUE(eventually([&] { return find_text("Repeat: this one").has_value(); })) << "the mode was not said";
    // Between an end and the same entry's next start the window names no media for a moment: every
    // title seen on the way is looked at, and the entry is back once more after the third end.
    std::vector<std::string> seen;
    EXPECT_TRUE(eventually([&] {
        if (auto now = title(); seen.empty() || seen.back() != now) seen.push_back(now);
        return ends() >= 3;
    }, 30s)) << "ended " << ends() << " times";
    EXPECT_TRUE(eventually([&] { return title() == titled("again.mp4"); })) << "the queue went on instead of repeating";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), titled("never.mp4")), 0)
        << "the next entry played: " << ::testing::PrintToString(seen);
    EXPECT_FALSE(dialog_showing());
}

// The tracks menu's repeat choice: the whole queue plays again from its first entry after its last.
TEST_F(PlayQueue, TheTracksMenuRepeatsTheWholeQueue) {
    auto a = queued_clip("round-one.mp4"), b = queued_clip("round-two.mp4");
    ASSERT_FALSE(a.empty() || b.empty()) << "ffmpeg could not make the clips";
    start_with({a.string(), b.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("round-one.mp4"); }, 20s)) << title();
    std::optional<accessible> menu, whole;
    ASSERT_TRUE(eventually([&] {
        desktop->run("xdotool mousemove 400 300 mousemove 420 320");
        return (menu = find_text("Tracks and speed")).has_value();
    })) << "the bar did not show its tracks menu";
    click(*menu);
    ASSERT_TRUE(eventually([&] { return (whole = find_text("The whole queue")).has_value(); }))
        << "the menu offers no repeat of the whole queue";
    EXPECT_EQ(whole->role, "radio button");
    // The last choice of the menu: Up from the menu's top comes round to it; Space chooses.
    ASSERT_TRUE(eventually([&] {
        key("Up");
        return (whole = find_text("The whole queue")) && whole->has("focused");
    })) << "Up never reached the choice";
    key("space");
    EXPECT_TRUE(eventually([&] { return find_text("Repeat: the whole queue").has_value(); })) << "the mode was not said";
    ASSERT_EQ(titles_until(titled("round-two.mp4")).back(), titled("round-two.mp4")) << "the queue did not go on";
    auto again = titles_until(titled("round-one.mp4"), 20s);
    EXPECT_EQ(again.back(), titled("round-one.mp4")) << "the queue did not start again after its last entry";
}

// A folder is its media files in natural order: ep2 before ep10; other files are no entries.
TEST_F(PlayQueue, AFolderPlaysItsMediaFilesInNaturalOrder) {
    auto folder = clip_folder() / "season";
    std::filesystem::create_directories(folder);
    for (auto name : {"ep10.mp4", "ep2.mp4"})
        ASSERT_FALSE(make_clip(std::string{"season/"} + name, moving_picture_and_tone(2)).empty());
    std::ofstream{folder / "notes.txt"} << "not media\n";
    start_with({"season"});
    auto seen = titles_until(titled("ep10.mp4"));
    std::vector<std::string> played;
    for (auto const& t : seen)
        if (t != "Tavolinquester") played.push_back(t);
    EXPECT_EQ(played, (std::vector<std::string>{titled("ep2.mp4"), titled("ep10.mp4")}));
    EXPECT_FALSE(dialog_showing());
}

// A local playlist's entries play, a relative one against the playlist's folder; a line that names
// nothing is skipped and said once, and the rest plays on.
TEST_F(PlayQueue, APlaylistPlaysItsEntriesAndSaysItsBrokenLineOnce) {
    auto lists = clip_folder() / "lists";
    std::filesystem::create_directories(lists);
    auto listed = make_clip("lists/listed.mp4", moving_picture_and_tone(2));
    auto after = queued_clip("after.mp4");
    ASSERT_FALSE(listed.empty() || after.empty()) << "ffmpeg could not make the clips";
    std::ofstream{lists / "evening.m3u"} << "#EXTM3U\n#EXTINF:2,Listed\nlisted.mp4\n\nno-such-file.mp4\n../after.mp4\n";
    start_with({"lists/evening.m3u"});
    EXPECT_TRUE(eventually([&] {
        for (auto const& node : tree())
            if ((node.name + node.text).find("no-such-file.mp4") != std::string::npos) return dialog_showing();
        return false;
    }, 20s)) << "the broken line was not said";
    auto seen = titles_until(titled("after.mp4"));
    std::vector<std::string> played;
    for (auto const& t : seen)
        if (t != "Tavolinquester") played.push_back(t);
    EXPECT_EQ(played, (std::vector<std::string>{titled("listed.mp4"), titled("after.mp4")}));
    int dialogs = 0;
    for (auto const& node : tree()) dialogs += node.role == "dialog";
    EXPECT_EQ(dialogs, 1) << "the broken line is said once";
}

// A later start with --enqueue adds to the queue: what plays goes on, and the added entry follows.
TEST_F(PlayQueue, EnqueueFromASecondStartAddsToTheQueue) {
    auto a = queued_clip("playing.mp4"), b = queued_clip("added.mp4");
    ASSERT_FALSE(a.empty() || b.empty()) << "ffmpeg could not make the clips";
    std::filesystem::remove(report);
    start_with({a.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("playing.mp4"); }, 20s)) << title();
    start_again({"--enqueue", "added.mp4"});
    auto seen = titles_until(titled("added.mp4"));
    std::vector<std::string> played;
    for (auto const& t : seen)
        if (t != "Tavolinquester") played.push_back(t);
    EXPECT_EQ(played, (std::vector<std::string>{titled("playing.mp4"), titled("added.mp4")}))
        << "the added entry did not follow the one playing";
    // Once the queue played to its end, what is added plays.
    ASSERT_TRUE(eventually([&] { return ends() >= 2; }, 20s)) << "ended " << ends() << " times";
    start_again({"--enqueue", "playing.mp4"});
    EXPECT_TRUE(eventually([&] { return title() == titled("playing.mp4"); })) << title();
    // Without --enqueue a later start replaces the queue at once.
    start_again({b.string()});
    EXPECT_TRUE(eventually([&] { return title() == titled("added.mp4"); })) << title();
    start_again({a.string()});
    EXPECT_TRUE(eventually([&] { return title() == titled("playing.mp4"); })) << title();
}

// Several files dropped at once are a queue: they play one after the other.
TEST_F(PlayQueue, SeveralDroppedFilesPlayOneAfterTheOther) {
    auto a = queued_clip("dropped-one.mp4"), b = queued_clip("dropped-two.mp4");
    ASSERT_FALSE(a.empty() || b.empty()) << "ffmpeg could not make the clips";
    process source;
    ASSERT_NO_FATAL_FAILURE(drop_on_picture({a.string(), b.string()}, source));
    auto seen = titles_until(titled("dropped-two.mp4"));
    std::vector<std::string> played;
    for (auto const& t : seen)
        if (t != "Tavolinquester") played.push_back(t);
    EXPECT_EQ(played, (std::vector<std::string>{titled("dropped-one.mp4"), titled("dropped-two.mp4")}));
    source.stop();
}

// A drop on a window that plays already replaces what plays: the address box it goes through is in
// the closed pane, and the drop still reaches it.
TEST_F(PlayQueue, FilesDroppedWhileMediaPlaysBecomeTheQueue) {
    auto playing = queued_clip("long-playing.mp4"), a = queued_clip("dropped-three.mp4");
    ASSERT_FALSE(playing.empty() || a.empty()) << "ffmpeg could not make the clips";
    type(playing.string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return title() == titled("long-playing.mp4"); })) << title();
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    process source;
    ASSERT_NO_FATAL_FAILURE(drop_on_picture({a.string()}, source));
    EXPECT_TRUE(eventually([&] { return title() == titled("dropped-three.mp4"); }, 30s)) << title();
    source.stop();
}

// Ctrl adds what is dropped to the queue, after what plays, though that was opened by hand. Shift is
// the drag source's move, which the window refuses: the dragged file stays where it is.
TEST_F(PlayQueue, ADropWithCtrlComesAfterWhatPlaysAndAMoveIsRefused) {
    auto playing = make_clip("opened-by-hand.mp4", moving_picture_and_tone(12)), a = queued_clip("dropped-three.mp4");
    ASSERT_FALSE(playing.empty() || a.empty()) << "ffmpeg could not make the clips";
    type(playing.string());
    key("Return");
    ASSERT_TRUE(eventually([&] { return title() == titled("opened-by-hand.mp4"); })) << title();
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    auto next_on_bar = [&] {
        auto next = find_text("Next");
        return next && next->role == "push button";
    };
    auto drag_log = [&] {
        std::ifstream in{desktop->folder() / "drag-source.log"};
        return std::string{std::istreambuf_iterator<char>{in}, {}};
    };

    process mover;
    ASSERT_NO_FATAL_FAILURE(drop_on_picture({"--movable", a.string()}, mover, "shift"));
    ASSERT_TRUE(eventually([&] { return drag_log().find("ended:") != std::string::npos; })) << drag_log();
    EXPECT_NE(drag_log().find("delete=False"), std::string::npos) << drag_log();
    mover.stop();
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(title(), titled("opened-by-hand.mp4"));
    EXPECT_FALSE(next_on_bar()) << "the refused drop joined the queue";

    process copier;
    ASSERT_NO_FATAL_FAILURE(drop_on_picture({a.string()}, copier, "ctrl"));
    EXPECT_TRUE(eventually(next_on_bar)) << "the bar shows no Next after the drop";
    EXPECT_EQ(title(), titled("opened-by-hand.mp4")) << "the drop replaced what played";
    copier.stop();
    click(*find_text("Next"));
    EXPECT_TRUE(eventually([&] { return title() == titled("dropped-three.mp4"); })) << title();
    ASSERT_TRUE(eventually([&] { return find_text("Previous").has_value(); }));
    click(*find_text("Previous"));
    EXPECT_TRUE(eventually([&] { return title() == titled("opened-by-hand.mp4"); })) << title();
}

// Several files chosen in the file chooser: the first opens as a pick does, the rest follow it.
TEST_F(PlayQueue, SeveralChosenFilesPlayOneAfterTheOther) {
    auto folder = clip_folder() / "picked";
    std::filesystem::create_directories(folder);
    for (auto name : {"pick-a.mp4", "pick-b.mp4"})
        ASSERT_FALSE(make_clip(std::string{"picked/"} + name, moving_picture_and_tone(2)).empty());
    auto button = find_text("Open file");
    ASSERT_TRUE(button);
    click(*button);
    ASSERT_TRUE(eventually([&] { return chooser_showing(); })) << "no file chooser appeared";
    key("ctrl+l");
    ASSERT_TRUE(eventually([&] { return find_role("text", "focused").has_value(); }));
    type(folder.string() + "/");
    ASSERT_TRUE(eventually([&] {
        auto focused = find_role("text", "focused");
        return focused && focused->text == folder.string() + "/";
    })) << "the folder did not land in the chooser's location box";
    key("Return");
    // In the folder, the list of its files has the focus (its rows are not in the accessibility
    // tree): all of them chosen, and open. Until the list has loaded, that chooses nothing.
    ASSERT_TRUE(eventually([&] {
        auto list = find_role("filler", "focused");
        return list && list->name == "GtkTreeView";
    })) << "the chooser's list of files did not take the focus";
    // Return would open the row under the cursor alone: the Open button (Alt+O) takes them all.
    ASSERT_TRUE(eventually([&] {
        key("ctrl+a alt+o");
        return eventually([&] { return !chooser_showing(); }, 2s);
    })) << "the chooser stayed";
    auto seen = titles_until(titled("pick-b.mp4"));
    std::vector<std::string> played;
    for (auto const& t : seen)
        if (t != "Tavolinquester") played.push_back(t);
    EXPECT_EQ(played, (std::vector<std::string>{titled("pick-a.mp4"), titled("pick-b.mp4")}));
}

// With more than one entry the bar has Previous and Next, named, beside Play and in the Tab order;
// they go through the queue as > and < do.
TEST_F(PlayQueue, TheBarsPreviousAndNextGoThroughTheQueue) {
    auto a = make_clip("long-one.mp4", moving_picture_and_tone(12)), b = make_clip("long-two.mp4", moving_picture_and_tone(12));
    ASSERT_FALSE(a.empty() || b.empty()) << "ffmpeg could not make the clips";
    start_with({a.string(), b.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("long-one.mp4"); }, 20s)) << title();
    ASSERT_TRUE(eventually([&] { return find_text("Media") && find_text("Media")->has("focused"); }));
    // Tab from the picture: Previous, Pause, Next come first along the bar.
    std::vector<std::string> visited;
    for (int i = 0; i < 3; ++i) {
        key("Tab");
        std::optional<accessible> focused;
        ASSERT_TRUE(eventually([&] {
            for (auto const& node : tree())
                if (node.has("focused") && node.name != "Media" && (visited.empty() || node.name != visited.back()))
                    focused = node;
            return focused.has_value();
        })) << "Tab went nowhere after " << ::testing::PrintToString(visited);
        visited.push_back(focused->name);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Previous", "Pause", "Next"}));
    auto next = find_text("Next");
    ASSERT_TRUE(next && next->role == "push button");
    click(*next);
    EXPECT_TRUE(eventually([&] { return title() == titled("long-two.mp4"); })) << title();
    std::optional<accessible> previous;
    ASSERT_TRUE(eventually([&] {
        desktop->run("xdotool mousemove 400 300 mousemove 420 320");
        return (previous = find_text("Previous")).has_value();
    }));
    click(*previous);
    EXPECT_TRUE(eventually([&] { return title() == titled("long-one.mp4"); })) << title();
}

// One entry alone has no next or previous: the bar shows neither.
TEST_F(PlayQueue, OneEntryAloneHasNoPreviousOrNextOnTheBar) {
    auto a = queued_clip("alone.mp4");
    ASSERT_FALSE(a.empty());
    start_with({a.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("alone.mp4") && find_text("Seek").has_value(); }, 20s));
    EXPECT_FALSE(find_text("Previous"));
    EXPECT_FALSE(find_text("Next"));
}

// The desktop's media controls see the queue over MPRIS: CanGoNext and CanGoPrevious follow it,
// changes are signalled, and Next and Previous go through it.
TEST_F(PlayQueue, MprisNextAndPreviousGoThroughTheQueue) {
    auto a = make_clip("long-one.mp4", moving_picture_and_tone(12)), b = make_clip("long-two.mp4", moving_picture_and_tone(12));
    ASSERT_FALSE(a.empty() || b.empty()) << "ffmpeg could not make the clips";
    start_with({a.string(), b.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("long-one.mp4"); }, 20s)) << title();
    EXPECT_TRUE(eventually([&] { return mpris_get("CanGoNext").find("true") != std::string::npos; }))
        << mpris_get("CanGoNext");
    EXPECT_NE(mpris_get("CanGoPrevious").find("false"), std::string::npos) << mpris_get("CanGoPrevious");
    auto monitor = desktop->start({"gdbus", "monitor", "--session", "--dest", "org.mpris.MediaPlayer2.tavolinquester"},
                                  "mpris-monitor");
    auto heard = [&] {
        std::ifstream in{desktop->folder() / "mpris-monitor.log"};
        return std::string{std::istreambuf_iterator<char>{in}, {}};
    };
    ASSERT_TRUE(eventually([&] { return heard().find("Monitoring") != std::string::npos; })) << heard();
    mpris("org.mpris.MediaPlayer2.Player.Next");
    EXPECT_TRUE(eventually([&] { return title() == titled("long-two.mp4"); })) << title();
    EXPECT_TRUE(eventually([&] { return mpris_get("CanGoNext").find("false") != std::string::npos; }))
        << mpris_get("CanGoNext");
    EXPECT_NE(mpris_get("CanGoPrevious").find("true"), std::string::npos) << mpris_get("CanGoPrevious");
    EXPECT_TRUE(eventually([&] {
        auto log = heard();
        return log.find("PropertiesChanged") != std::string::npos &&
               log.find("'CanGoNext': <false>") != std::string::npos;
    })) << "no PropertiesChanged said CanGoNext changed:\n" << heard();
    mpris("org.mpris.MediaPlayer2.Player.Previous");
    EXPECT_TRUE(eventually([&] { return title() == titled("long-one.mp4"); })) << title();
    monitor.stop();
}

// The pane lists the queue, the entry playing named so; by keyboard alone an entry is moved
// (Alt+Down), removed (Delete) and played (Enter).
TEST_F(PlayQueue, ThePanesListIsDrivenByKeyboard) {
    auto a = make_clip("long-one.mp4", moving_picture_and_tone(12)), b = make_clip("long-two.mp4", moving_picture_and_tone(12)),
         c = make_clip("long-three.mp4", moving_picture_and_tone(12));
    ASSERT_FALSE(a.empty() || b.empty() || c.empty()) << "ffmpeg could not make the clips";
    start_with({a.string(), b.string(), c.string()});
    ASSERT_TRUE(eventually([&] { return title() == titled("long-one.mp4"); }, 20s)) << title();
    ASSERT_TRUE(eventually([&] { return find_text("Media") && find_text("Media")->has("focused"); }));
    auto rows = [&] {
        std::vector<std::string> names;
        for (auto const& node : tree())
            if (node.role == "list item" && node.name.find(".mp4") != std::string::npos) names.push_back(node.name);
        return names;
    };
    auto focused_row = [&]() -> std::string {
        for (auto const& node : tree())
            if (node.role == "list item" && node.has("focused")) return node.name;
        return {};
    };
    key("ctrl+l");  // the pane opens, the address box focused
    ASSERT_TRUE(eventually([&] { return pane_showing(); }));
    EXPECT_TRUE(eventually([&] {
        return rows() == std::vector<std::string>{"long-one.mp4, playing", "long-two.mp4", "long-three.mp4"};
    })) << ::testing::PrintToString(rows());
    // Tab from the address box reaches the list's entries.
    ASSERT_TRUE(eventually([&] {
        key("Tab");
        return !focused_row().empty();
    })) << "Tab never reached the queue's list";
    EXPECT_EQ(focused_row(), "long-one.mp4, playing");
    key("Down");
    ASSERT_TRUE(eventually([&] { return focused_row() == "long-two.mp4"; })) << focused_row();
    key("alt+Down");
    EXPECT_TRUE(eventually([&] {
        return rows() == std::vector<std::string>{"long-one.mp4, playing", "long-three.mp4", "long-two.mp4"};
    })) << ::testing::PrintToString(rows());
    EXPECT_TRUE(eventually([&] { return focused_row() == "long-two.mp4"; })) << "the moved entry lost the focus";
    key("Delete");
    EXPECT_TRUE(eventually([&] {
        return rows() == std::vector<std::string>{"long-one.mp4, playing", "long-three.mp4"};
    })) << ::testing::PrintToString(rows());
    ASSERT_TRUE(eventually([&] { return focused_row() == "long-three.mp4"; })) << focused_row();
    key("Return");
    EXPECT_TRUE(eventually([&] { return title() == titled("long-three.mp4"); })) << title();
    key("ctrl+l");
    EXPECT_TRUE(eventually([&] {
        return rows() == std::vector<std::string>{"long-one.mp4", "long-three.mp4, playing"};
    })) << ::testing::PrintToString(rows());
    // Every control of the list is named.
    for (auto const& node : tree())
        if (node.role == "push button" && node.width > 0) {
            EXPECT_FALSE(node.name.empty()) << node.x << "," << node.y;
        }
    EXPECT_TRUE(find_text("Remove long-three.mp4 from the queue").has_value());
    EXPECT_TRUE(find_text("Move long-three.mp4 up").has_value());
}

// An entry that cannot be played says so and is skipped, as mpv does: the queue goes on.
TEST_F(PlayQueue, AnEntryThatFailsIsSkipped) {
    auto good = queued_clip("good.mp4");
    ASSERT_FALSE(good.empty());
    std::ofstream{clip_folder() / "broken.mp4", std::ios::binary} << "this is no media file";
    start_with({"broken.mp4", good.string()});
    EXPECT_TRUE(eventually([&] { return dialog_showing(); }, 20s)) << "the failed entry was not said";
    EXPECT_TRUE(eventually([&] { return title() == titled("good.mp4"); }, 20s))
        << "the queue stopped at the failed entry: " << title();
}

}  // namespace e2e
