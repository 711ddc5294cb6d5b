// Subtitle files given by hand to the video that plays: dropped on the window, or chosen through
// the tracks menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/clips.h"
#include "tests/e2e/player_window.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Twenty seconds of moving pictures and a tone, with no subtitles of its own.
std::filesystem::path const& plain_clip() {
    static std::filesystem::path const made =
        make_clip("plain-twenty.mkv",
                  "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                  "-t 20 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a flac -ac 2");
    return made;
}

class SubtitleFiles : public PlayerWindow {
protected:
    std::filesystem::path write_subtitles(std::string const& name, std::string const& line) const {
        std::filesystem::path file = desktop->folder() / name;
        std::ofstream{file, std::ios::binary} << "1\n00:00:01,000 --> 00:00:19,000\n" << line << "\n";
        return file;
    }
    void open(std::filesystem::path const& clip) {
        ASSERT_FALSE(clip.empty()) << "the clip could not be made";
        type(clip.string());
        key("Return");
        ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
        ASSERT_TRUE(eventually([&] { return find_text("Media").has_value(); }));
    }
    // Dragged from another window onto the picture, as a user's.
    void drop(std::vector<std::string> const& files) { drop_on_picture(files, source_); }
    std::string state_text() const {
        std::ifstream in{desktop->folder() / "home" / ".local" / "state" / "tavolinquester" / "state"};
        return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
    }
    process source_;
};

// Dropped on a playing video, the file's text shows on the picture and its name is said; the pane
// stays closed, nothing fails, and the file is no recent address once the player ends.
TEST_F(SubtitleFiles, ADroppedFileShowsOnThePlayingVideo) {
    auto file = write_subtitles("dropped talk.srt", "Dropped subtitle line");
    open(plain_clip());
    drop({file.string()});
    EXPECT_TRUE(eventually([&] { return find_text("Subtitles: dropped talk.srt").has_value(); }, 20s))
        << "the added track was not told";
    EXPECT_TRUE(eventually([&] { return find_text("Dropped subtitle line").has_value(); }, 20s))
        << "the dropped subtitle never showed";
    EXPECT_FALSE(pane_showing()) << "the drop went to the address box";
    EXPECT_FALSE(dialog_showing()) << "the drop was opened as media";
    source_.stop();
    key("ctrl+q");
    ASSERT_EQ(player.wait(20s), 0) << "the player did not end on Ctrl+Q";
    std::string kept = state_text();
    EXPECT_NE(kept.find(plain_clip().filename().string()), std::string::npos) << kept;
    EXPECT_EQ(kept.find("dropped talk.srt"), std::string::npos) << kept;
}

// With nothing playing, a dropped subtitle file is not opened: the player says what it needs.
TEST_F(SubtitleFiles, ADroppedFileWithoutAVideoSaysOneMustPlay) {
    auto file = write_subtitles("early.srt", "Too early");
    drop({file.string()});
    EXPECT_TRUE(eventually([&] { return find_text("needs a video playing first").has_value(); }, 20s))
        << "the drop was not answered";
    EXPECT_FALSE(dialog_showing()) << "the drop was opened as media";
    EXPECT_TRUE(pane_showing());
}

// Dropped together with the media, as a file manager's selection of both: the media opens and the
// subtitles come with it; the subtitle file is not opened on its own.
TEST_F(SubtitleFiles, DroppedWithTheMediaTheyComeWithIt) {
    ASSERT_FALSE(plain_clip().empty()) << "the clip could not be made";
    auto file = write_subtitles("together.srt", "Together subtitle line");
    drop({file.string(), plain_clip().string()});
    EXPECT_TRUE(eventually([&] { return !pane_showing(); }, 20s)) << "the drop opened nothing";
    EXPECT_TRUE(eventually([&] { return find_text("Together subtitle line").has_value(); }, 20s))
        << "the subtitles did not come with the media";
    EXPECT_FALSE(dialog_showing());
}

// "Load subtitle file…" in the tracks menu opens the chooser, where the path is typed; the chosen
// file shows.
TEST_F(SubtitleFiles, OneChosenThroughTheTracksMenuShows) {
    auto file = write_subtitles("chosen.srt", "Chosen subtitle line");
    open(plain_clip());
    auto menu = find_text("Tracks and speed");
    ASSERT_TRUE(menu) << "the bar has no tracks menu";
    click(*menu);
    std::optional<accessible> load;
    ASSERT_TRUE(eventually([&] { return (load = find_text("Load subtitle file")).has_value(); }))
        << "the menu has no Load subtitle file";
    auto load_focused = [&] {
        for (auto const& node : tree())
            if (node.has("focused") && node.name.find("Load subtitle file") != std::string::npos) return true;
        return false;
    };
    // With no subtitle track of its own, it is the menu's first choice, where Down goes first.
    if (!load_focused()) key("Down");
    ASSERT_TRUE(eventually(load_focused)) << "the arrows did not reach Load subtitle file";
    key("Return");
    ASSERT_NO_FATAL_FAILURE(enter_in_chooser(file));
    EXPECT_TRUE(eventually([&] { return !chooser_showing(); })) << "the chooser stayed";
    EXPECT_TRUE(eventually([&] { return find_text("Chosen subtitle line").has_value(); }, 20s))
        << "the chosen subtitle never showed";
    EXPECT_FALSE(dialog_showing());
    // The keyboard is back in the window, on the picture, which tells what was loaded.
    EXPECT_TRUE(eventually([&] {
        auto media = find_text("Media");
        return media && media->has("focused") && media->description.find("chosen.srt") != std::string::npos;
    })) << "the picture has not the focus, or does not tell of the file";
}

}  // namespace
}  // namespace e2e
