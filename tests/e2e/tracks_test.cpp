// Subtitles, sound tracks and speed in the real window: what is shown and heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/clips.h"
#include "tests/e2e/player_window.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Ten seconds of moving pictures and a 440 Hz tone.
std::filesystem::path const& ten_seconds_clip() {
    static std::filesystem::path const made =
        make_clip("ten.mkv",
                  "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                  "-t 10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a flac -ac 2");
    return made;
}

// Twenty seconds of testsrc2 taken 50 times a second and woven into 25 interlaced frames a second,
// top field first, in H.264 as a camcorder makes it.
std::filesystem::path const& interlaced_clip() {
    static std::filesystem::path const made =
        make_clip("interlaced.mkv",
                  "-f lavfi -i testsrc2=size=320x240:rate=50 -t 20 -vf tinterlace=interleave_top,fieldorder=tff "
                  "-flags +ilme+ildct -top 1 -c:v libx264 -preset veryfast -x264opts tff=1 -pix_fmt yuv420p");
    return made;
}

class PlayerTracks : public PlayerWindow {
protected:
    void open(std::filesystem::path const& clip) {
        ASSERT_FALSE(clip.empty()) << "the clip could not be made";
        type(clip.string());
        key("Return");
        ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    }
    // The text is not on screen: the window's tree was read, and it is not in it. (A tree that could
    // not be read on a busy machine says nothing either way.)
    bool gone(std::string const& text) const {
        auto nodes = tree();
        bool area = false, found = false;
        for (auto const& node : nodes) {
            area = area || node.name == "Media";
            found = found || node.name.find(text) != std::string::npos || node.text.find(text) != std::string::npos;
        }
        return area && !found;
    }
    // One of a group (a track, a speed) is a radio item; deinterlacing, on or off, a check box.
    static bool is_choice(accessible const& node) {
        return node.role == "check box" || node.role == "radio button";
    }
    std::optional<accessible> choice(std::string const& label) const {
        for (auto const& node : tree())
            if (is_choice(node) && node.name.find(label) != std::string::npos) return node;
        return std::nullopt;
    }
    // Where the open popover's window lies on the screen: the visible window that is neither the
    // screen's root, the player's window nor a 1x1 helper.
    std::optional<std::pair<int, int>> popover_origin() const {
        auto ids = desktop->run("xdotool search --onlyvisible --name ''", 5s);
        if (!ids) return std::nullopt;
        std::istringstream in{*ids};
        for (std::string id; std::getline(in, id);) {
            auto geometry = desktop->run("xdotool getwindowgeometry --shell " + id, 5s);
            if (!geometry) continue;
            int x = 0, y = 0, width = 0, height = 0;
            std::istringstream lines{*geometry};
            for (std::string line; std::getline(lines, line);) {
                std::sscanf(line.c_str(), "X=%d", &x);
                std::sscanf(line.c_str(), "Y=%d", &y);
                std::sscanf(line.c_str(), "WIDTH=%d", &width);
                std::sscanf(line.c_str(), "HEIGHT=%d", &height);
            }
            if (width > 1 && height > 1 && width < 600 && height < 600) return std::pair{x, y};
        }
        return std::nullopt;
    }
    // Opens the bar's menu and clicks the choice there, which closes the menu. GTK places a popover's
    // nodes from the widget it points from, while the popover is a window of its own: the click goes
    // to the popover's window at the node's place in it.
    void choose(std::string const& label) {
        auto menu = find_text("Tracks and speed");
        ASSERT_TRUE(menu) << "the bar has no tracks menu";
        click(*menu);
        std::optional<accessible> item;
        ASSERT_TRUE(eventually([&] { return (item = choice(label)).has_value(); })) << "no choice " << label;
        std::optional<std::pair<int, int>> origin;
        ASSERT_TRUE(eventually([&] { return (origin = popover_origin()).has_value(); })) << "no menu window";
        accessible target = *item;
        target.x = origin->first + item->x - menu->x;
        target.y = origin->second + item->y - menu->y;
        click(target);
        ASSERT_TRUE(eventually([&] {
            auto nodes = tree();
            return std::any_of(nodes.begin(), nodes.end(), [](auto const& node) { return node.name == "Media"; }) &&
                   std::none_of(nodes.begin(), nodes.end(), [](auto const& node) { return is_choice(node); });
        })) << "the menu stayed open";
    }
};

TEST_F(PlayerTracks, ASubtitleShowsAtItsTimeClearOfTheBarAndFollowsTheChoice) {
    open(tracks_clip());
    std::optional<accessible> shown;
    ASSERT_TRUE(eventually([&] { return (shown = find_text("Quillmark subtitle")).has_value(); }, 20s))
        << "the subtitle never showed";
    EXPECT_GE(time_played(), 0);
    EXPECT_LT(time_played(), 10) << "shown after its end";
    auto area = media_area();
    auto seek = find_text("Seek");
    ASSERT_TRUE(area && seek);
    EXPECT_GE(shown->y, area->y);
    EXPECT_LE(shown->y + shown->height, seek->y) << "the subtitle runs under the bar";
    // The text is drawn where the label lies: white there that goes with it.
    auto white_under_label = [&] {
        auto screen = desktop->screenshot();
        int count = 0;
        for (int y = shown->y; y < shown->y + shown->height && y < screen.height; ++y)
            for (int x = shown->x; x < shown->x + shown->width && x < screen.width; ++x) {
                auto const* pixel = screen.at(x, y);
                count += pixel[0] > 230 && pixel[1] > 230 && pixel[2] > 230;
            }
        return count;
    };
    int with_text = white_under_label();

    choose("Off");
    EXPECT_TRUE(eventually([&] { return gone("Quillmark subtitle"); })) << "Off left the subtitle up";
    EXPECT_GT(with_text, white_under_label() + 30) << "no text was drawn where the subtitle's label lay";
    key("v");  // back on with the same track
    EXPECT_TRUE(eventually([&] { return find_text("Quillmark subtitle").has_value(); }, 20s))
        << "v did not bring the subtitle back";

    // Gone once its time is over, and the next one follows. Right after v the subtitle may go for a
    // moment: the source reads the chosen track at once, and playback reads again from where it is
    // once it hears of the choice. Gone is gone for a second, timed from when it went.
    int went = -1;
    ASSERT_TRUE(eventually(
        [&] {
            if (!gone("Quillmark subtitle")) return false;
            went = time_played();
            return !eventually([&] { return find_text("Quillmark subtitle").has_value(); }, 1s);
        },
        30s))
        << "the subtitle never went";
    EXPECT_GE(went, 9);
    EXPECT_TRUE(eventually([&] { return find_text("Second subtitle").has_value(); }, 20s));
}

// The tracks chosen are kept for the next run: another clip with the same languages (the next
// episode) plays the German sound and no subtitles, as they were chosen for the first.
TEST_F(PlayerTracks, TheNextClipOfTheSameLanguagesGetsTheTracksChosen) {
    auto const& next = [] {
        static std::filesystem::path const made = [] {
            auto srt = clip_folder() / "next-episode-source.srt";  // not beside the clip under its name
            std::string command =
                "printf '1\\n00:00:00,500 --> 00:00:12,000\\nNext episode subtitle\\n' > '" + srt.string() + "'";
            if (std::system(command.c_str()) != 0) return std::filesystem::path{};
            return make_clip("next-episode.mkv",
                             "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=330 "
                             "-f lavfi -i sine=frequency=660 -i '" +
                                 srt.string() +
                                 "' -t 12 -map 0:v -map 1:a -map 2:a -map 3:s -c:v libx264 -preset veryfast "
                                 "-pix_fmt yuv420p -c:a aac -c:s srt -metadata:s:a:0 language=eng "
                                 "-metadata:s:a:0 title=English -metadata:s:a:1 language=deu "
                                 "-metadata:s:a:1 title=Deutsch -metadata:s:s:0 language=eng "
                                 "-disposition:a:0 default -disposition:a:1 0 -disposition:s:0 default");
        }();
        return made;
    }();
    ASSERT_FALSE(next.empty()) << "ffmpeg could not make the second clip";
    auto checked = [&] {
        std::vector<std::string> names;
        for (auto const& node : tree())
            if (is_choice(node) && node.has("checked")) names.push_back(node.name);
        return names;
    };
    open(tracks_clip());
    ASSERT_TRUE(eventually([&] { return find_text("Quillmark subtitle").has_value(); }, 20s))
        << "the subtitle never showed";
    key("numbersign");
    ASSERT_TRUE(eventually([&] { return find_text("Audio: High").has_value(); })) << "# did not take the German track";
    key("v");
    ASSERT_TRUE(eventually([&] { return gone("Quillmark subtitle"); })) << "v left the subtitle up";

    key("ctrl+q");
    ASSERT_EQ(player.wait(20s), 0) << "the player did not end on Ctrl+Q";
    player = desktop->start({E2E_PLAYER}, "player-again");
    ASSERT_TRUE(eventually([&] { return window_id().has_value() && pane_showing(); }, 20s)) << "no window appeared";
    ASSERT_TRUE(eventually([&] { return ready_for_keys(); }, 20s)) << "the address box never took the focus";
    open(next);
    ASSERT_TRUE(eventually([&] { return time_played() >= 1; }, 20s)) << "the second clip did not play";
    EXPECT_TRUE(gone("Next episode subtitle")) << "its subtitles show: they were off for the first";
    auto menu = find_text("Tracks and speed");
    ASSERT_TRUE(menu);
    click(*menu);
    std::vector<std::string> chosen;
    EXPECT_TRUE(eventually([&] {
        chosen = checked();
        auto has = [&](std::string const& part) {
            return std::any_of(chosen.begin(), chosen.end(),
                               [&](auto const& name) { return name.find(part) != std::string::npos; });
        };
        return has("Deutsch") && has("Off") && !has("English");
    })) << "chosen: "
        << ::testing::PrintToString(chosen);
}

// J steps through the subtitle tracks and then to none, as in mpv; with one track: off, then on.
TEST_F(PlayerTracks, JStepsThroughTheSubtitleTracksAndOff) {
    open(tracks_clip());
    ASSERT_TRUE(eventually([&] { return find_text("Quillmark subtitle").has_value(); }, 20s))
        << "the subtitle never showed";
    key("j");
    EXPECT_TRUE(eventually([&] { return find_text("Subtitles: Off").has_value(); })) << "the step was not told";
    EXPECT_TRUE(eventually([&] { return gone("Quillmark subtitle"); })) << "J left the subtitle up";
    key("j");
    EXPECT_TRUE(eventually([&] { return find_text("Subtitles: Track 1").has_value(); })) << "the step was not told";
    EXPECT_TRUE(eventually([&] { return find_text("Quillmark subtitle").has_value(); }, 20s))
        << "J did not bring the track back";
}

// A choice in the menu leaves the focus on its button, where Space would open the menu again: the
// player's keys come first, so Space pauses.
TEST_F(PlayerTracks, SpacePausesAfterAChoiceInTheMenu) {
    open(tracks_clip());
    ASSERT_TRUE(eventually([&] { return find_text("Quillmark subtitle").has_value(); }, 20s))
        << "the subtitle never showed";
    choose("Off");
    key("space");
    EXPECT_TRUE(eventually([&] {
        auto nodes = tree();
        return std::any_of(nodes.begin(), nodes.end(), [](auto const& node) { return node.name == "Play"; });
    })) << "Space did not pause";
    EXPECT_FALSE(choice("Off").has_value()) << "Space opened the menu again";
}

// D turns deinterlacing off and on again, as in mpv: the picture says so, and the menu's choice
// follows.
TEST_F(PlayerTracks, DTurnsDeinterlacingOffAndOnAndTheMenuFollows) {
    open(interlaced_clip());
    ASSERT_TRUE(eventually([&] { return time_played() >= 1; }, 20s)) << "the clip did not play";
    // The menu's choice, read with the menu open; the menu is closed again after.
    auto deinterlace_choice = [&]() -> std::optional<accessible> {
        auto menu = find_text("Tracks and speed");
        if (!menu) return std::nullopt;
        click(*menu);
        std::optional<accessible> item;
        bool found = eventually([&] { return (item = choice("Deinterlace")).has_value(); });
        key("Escape");
        EXPECT_TRUE(eventually([&] { return !choice("Deinterlace").has_value() && find_text("Media"); }))
            << "the menu stayed open";
        return found ? item : std::nullopt;
    };
    auto before = deinterlace_choice();
    ASSERT_TRUE(before) << "the menu offers no deinterlacing for interlaced video";
    EXPECT_TRUE(before->has("checked")) << "interlaced video is deinterlaced from the start";

    key("d");
    EXPECT_TRUE(eventually([&] { return find_text("Deinterlacing: off").has_value(); })) << "the change was not told";
    auto off = deinterlace_choice();
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->has("checked")) << "the menu still says on";

    key("d");
    EXPECT_TRUE(eventually([&] { return find_text("Deinterlacing: on").has_value(); })) << "the change was not told";
    auto on = deinterlace_choice();
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->has("checked")) << "the menu still says off";
    EXPECT_GE(time_played(), 1) << "playback went back to the start";
}

// The menu's Sync entries say where the sound and the subtitles stand and follow the keys; the
// keyboard alone works them: the arrows reach each step, Space takes it, and the menu stays open.
TEST_F(PlayerTracks, TheSyncEntriesShowTheDelaysAndStepThemFromTheKeyboard) {
    open(tracks_clip());
    ASSERT_TRUE(eventually([&] { return time_played() >= 0; }, 20s)) << "the clip did not play";
    auto shown = [&](std::string const& text) {
        auto nodes = tree();
        return std::count_if(nodes.begin(), nodes.end(), [&](auto const& node) {
            return node.name.find(text) != std::string::npos || node.text.find(text) != std::string::npos;
        });
    };
    key("ctrl+plus ctrl+plus x");
    ASSERT_TRUE(eventually([&] { return shown("Subtitles 0.1 s later") > 0; })) << "x was not told";
    // Once the message over the picture has gone, what the menu says is its own.
    ASSERT_TRUE(eventually([&] { return shown("Subtitles 0.1 s later") == 0; }, 20s)) << "the message stayed";
    auto menu = find_text("Tracks and speed");
    ASSERT_TRUE(menu) << "the bar has no tracks menu";
    click(*menu);
    EXPECT_TRUE(eventually([&] {
        return shown("Sound 0.2 s later than the picture") > 0 && shown("Subtitles 0.1 s later") > 0;
    })) << "the menu does not show the delays the keys set";
    // To a step with the arrows, as a keyboard user goes through the menu.
    auto focus_on = [&](std::string const& name) {
        for (int presses = 0; presses < 40; ++presses) {
            auto nodes = tree();
            if (std::any_of(nodes.begin(), nodes.end(),
                            [&](auto const& node) { return node.has("focused") && node.name == name; }))
                return true;
            key("Down");
        }
        return false;
    };
    ASSERT_TRUE(focus_on("Move the sound 0.1 s earlier")) << "the arrows do not reach the sound's step";
    key("space");
    EXPECT_TRUE(eventually([&] {
        return shown("Sound 0.1 s later than the picture") > 0 && shown("Sound 0.2 s later than the picture") == 0;
    })) << "the step was not taken, or the menu did not follow";
    EXPECT_TRUE(choice("Off").has_value()) << "the menu closed on a step";
    ASSERT_TRUE(focus_on("Sound and subtitles in time again")) << "the arrows do not reach the way back";
    key("space");
    EXPECT_TRUE(eventually([&] {
        return shown("Sound in time with the picture") > 0 && shown("Subtitles in time") > 0 &&
               shown("Sound 0.1 s later than the picture") == 0 && shown("Subtitles 0.1 s later") == 0;
    })) << "the delays were not put back in time";
    key("Escape");
}

// Paused, the subtitles follow their delay at once: moved 3 s later, the cue that stood is gone;
// in time again, it is back.
TEST_F(PlayerTracks, PausedTheSubtitlesFollowTheirDelayAtOnce) {
    open(tracks_clip());
    ASSERT_TRUE(eventually([&] { return find_text("Quillmark subtitle").has_value(); }, 20s))
        << "the subtitle never showed";
    key("space");
    ASSERT_TRUE(eventually([&] {
        auto nodes = tree();
        return std::any_of(nodes.begin(), nodes.end(), [](auto const& node) { return node.name == "Play"; });
    })) << "Space did not pause";
    ASSERT_LT(time_played(), 3) << "paused too late for the cue, from 1 s, to move past the position";
    key("x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x");
    EXPECT_TRUE(eventually([&] { return find_text("Subtitles 3.0 s later").has_value(); })) << "x was not told";
    EXPECT_TRUE(eventually([&] { return !find_text("Quillmark subtitle").has_value(); }))
        << "the cue stayed though it now starts after the position";
    key("ctrl+0");
    EXPECT_TRUE(eventually([&] { return find_text("Quillmark subtitle").has_value(); })) << "the cue did not come back";
}

class HearingTracks : public PlayerTracks {
protected:
    void SetUp() override {
        PlayerTracks::SetUp();
        if (HasFatalFailure()) return;
        played = desktop->folder() / "played.raw";
        restart_hearing(played);
    }
    // The pitch of the last half second played, in zero crossings a second.
    double pitch_now() const {
        auto samples = samples_in(played);
        std::size_t half_second = 48000;  // stereo frames of a quarter second each: half a second of samples
        if (samples.size() < 2 * half_second) return 0;
        std::vector<float> last(samples.end() - static_cast<std::ptrdiff_t>(half_second), samples.end());
        return zero_crossings_per_second(last, 48000);
    }
    std::filesystem::path played;
};

TEST_F(HearingTracks, TheOtherSoundTrackIsHeardOnceChosen) {
    open(tracks_clip());
    double low = 0;
    ASSERT_TRUE(eventually([&] { return (low = pitch_now()) > 100; }, 30s)) << "no sound was heard";
    std::this_thread::sleep_for(500ms);
    low = pitch_now();
    key("numbersign");
    EXPECT_TRUE(eventually([&] { return find_text("Audio: High").has_value(); })) << "the choice was not told";
    double high = 0;
    EXPECT_TRUE(eventually([&] { return (high = pitch_now()) > 1.8 * low; }, 20s))
        << "after # the tone went from " << low << " to " << high;
    EXPECT_LT(high, 2.2 * low);
    choose("Low");
    EXPECT_TRUE(eventually(
        [&] {
            double pitch = pitch_now();
            return pitch > 0.8 * low && pitch < 1.2 * low;
        },
        20s))
        << "the menu did not bring the low tone back";
}

TEST_F(HearingTracks, AtTwiceTheSpeedTenSecondsEndInFiveAtTheSamePitch) {
    open(ten_seconds_clip());
    double usual = 0;
    ASSERT_TRUE(eventually([&] { return (usual = pitch_now()) > 100; }, 30s)) << "no sound was heard";
    key("bracketright bracketright bracketright");  // 1.25, 1.5, 2
    ASSERT_TRUE(eventually([&] { return find_text("Speed: 2×").has_value(); })) << "the speed was not told";
    // From the start again at twice the speed: the sound heard from here to the end is half the clip's.
    auto started = std::chrono::steady_clock::now();
    key("Left Left");
    std::size_t before = samples_in(played).size();
    // Halfway, the tone heard is the clip's own.
    double sped = 0;
    EXPECT_TRUE(eventually([&] { return time_played() >= 4 && (sped = pitch_now()) > 0; }, 30s));
    EXPECT_NEAR(sped / usual, 1.0, 0.1) << "the pitch changed with the speed";
    ASSERT_TRUE(eventually([&] { return find_text("Play").has_value() && time_played() == 0; }, 30s))
        << "the clip never ended";
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double heard_seconds = static_cast<double>(samples_in(played).size() - before) / (2 * 48000);
    EXPECT_GT(took, 3.5);
    EXPECT_LT(took, 8.0) << "at 1x it takes 10 s";
    EXPECT_NEAR(heard_seconds, 5.0, 1.2);
}

}  // namespace
}  // namespace e2e
