#include "player_window.h"

#include <fstream>
#include <iterator>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>

#include "platform/desktop/chrome/transport_controls.h"
#include "tests/support/loopback_http_server.h"

namespace e2e {
namespace {

// The loudest sample of the last `count` the device played.
float peak_of_last(std::vector<float> const& samples, std::size_t count) {
    float peak = 0;
    for (std::size_t i = samples.size() > count ? samples.size() - count : 0; i < samples.size(); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

class Controls : public PlayingClip {
protected:
    std::optional<accessible> control(std::string const& name) const {
        for (auto const& node : tree())
            if (node.name == name && node.width > 0) return node;
        return std::nullopt;
    }
};

TEST_F(Controls, EachControlHasANameAndTheBarShowsTheLength) {
    for (auto const& [name, role] : {std::pair{"Pause", "push button"}, {"Seek", "slider"}, {"Mute", "push button"},
                                     {"Volume", "slider"}, {"Full screen", "push button"}}) {
        auto node = control(name);
        ASSERT_TRUE(node) << "no control named " << name;
        EXPECT_EQ(node->role, role) << name;
    }
    auto length = clock_beside_seek_bar(+1);
    ASSERT_TRUE(length);
    EXPECT_EQ(length->text, "0:12");
    EXPECT_TRUE(eventually([&] { return time_played() >= 1; })) << "the time played does not advance";
}

// Made as small as it goes, the window keeps the seek bar and the full-screen button whole on
// screen; the volume slider gives way first, and comes back when there is room.
TEST_F(Controls, AtTheSmallestSizeTheSeekBarAndFullScreenStay) {
    auto id = window_id();
    ASSERT_TRUE(id);
    auto before = window_size(*desktop, *id);
    desktop->run("xdotool windowsize --sync " + *id + " 120 120");
    // The toolkit answers the request with the smallest size it allows, a moment later.
    std::string small;
    std::vector<std::string> wrong;
    EXPECT_TRUE(eventually([&] {
        small = window_size(*desktop, *id);
        int width = std::atoi(small.c_str());
        wrong.clear();
        if (small == before) wrong.push_back("the window kept its size");
        if (control("Volume")) wrong.push_back("the volume slider stayed");
        for (char const* name : {"Seek", "Full screen", "Mute", "Pause"}) {
            auto node = control(name);
            if (!node)
                wrong.push_back(std::string{name} + " is gone");
            else if (node->x + node->width > width)
                wrong.push_back(std::string{name} + " reaches past the window's edge");
        }
        return wrong.empty();
    })) << "at "
        << small << ": " << ::testing::PrintToString(wrong);
    desktop->run("xdotool windowsize --sync " + *id + " 1000 620");
    EXPECT_TRUE(eventually([&] { return control("Volume").has_value(); })) << "the volume slider did not come back";
}

// Media keys and the desktop's panels drive the player over MPRIS on the session bus, and read what
// it plays there.
TEST_F(Controls, MprisDrivesPlaybackAndReportsIt) {
    EXPECT_NE(mpris("org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 Identity").find("'Tavolinquester'"),
              std::string::npos);
    EXPECT_TRUE(eventually([&] { return mpris_get("PlaybackStatus").find("'Playing'") != std::string::npos; }));
    std::string metadata = mpris_get("Metadata");
    EXPECT_NE(metadata.find("'xesam:title': <'" + playing().filename().string() + "'>"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("'mpris:length': <int64 12"), std::string::npos) << metadata;
    std::smatch track;
    ASSERT_TRUE(std::regex_search(metadata, track, std::regex{"'mpris:trackid': <objectpath '([^']+)'>"})) << metadata;

    mpris("org.mpris.MediaPlayer2.Player.Pause");
    EXPECT_TRUE(eventually([&] { return mpris_get("PlaybackStatus").find("'Paused'") != std::string::npos; }));
    EXPECT_TRUE(eventually([&] { return control("Play").has_value(); })) << "the bar does not show it paused";
    EXPECT_TRUE(eventually([&] { return still(*desktop, media); })) << "the pictures went on moving";
    mpris("org.mpris.MediaPlayer2.Player.PlayPause");
    EXPECT_TRUE(eventually([&] { return mpris_get("PlaybackStatus").find("'Playing'") != std::string::npos; }));
    EXPECT_TRUE(eventually([&] { return !still(*desktop, media); })) << "the pictures did not move again";

    mpris("org.mpris.MediaPlayer2.Player.Pause");
    mpris("org.mpris.MediaPlayer2.Player.SetPosition " + track[1].str() + " 8000000");
    EXPECT_TRUE(eventually([&] { return time_played() == 8; })) << "SetPosition went to " << time_played() << " s";
    EXPECT_NE(mpris_get("Position").find("<int64 8"), std::string::npos) << mpris_get("Position");
    mpris("org.mpris.MediaPlayer2.Player.Seek -- -5000000");
    EXPECT_TRUE(eventually([&] { return time_played() == 3; })) << "Seek went to " << time_played() << " s";
    // Another track's id moves nothing.
    mpris("org.mpris.MediaPlayer2.Player.SetPosition /org/tavolinquester/track/999 1000000");
    EXPECT_EQ(time_played(), 3);

    mpris("org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume \"<0.2>\"");
    EXPECT_TRUE(eventually([&] { return mpris_get("Volume").find("<0.2") != std::string::npos; }))
        << mpris_get("Volume");
    mpris("org.mpris.MediaPlayer2.Player.Stop");
    EXPECT_TRUE(eventually([&] { return mpris_get("PlaybackStatus").find("'Stopped'") != std::string::npos; }));
}

// The desktop reads and sets the speed over MPRIS within the speeds the player has, and hears of
// every change of it, the keys' too.
TEST_F(Controls, MprisRateIsTheSpeedPlaying) {
    auto set_rate = [&](std::string const& rate) {
        mpris("org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Rate \"<" + rate + ">\"");
    };
    auto heard = desktop->folder() / "mpris-monitor.log";
    process monitor = desktop->start(
        {"gdbus", "monitor", "--session", "--dest", "org.mpris.MediaPlayer2.tavolinquester"}, "mpris-monitor");
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(heard) && std::filesystem::file_size(heard) > 0; }))
        << "the monitor never started";
    auto signalled = [&](std::string const& what) {
        std::ifstream in{heard};
        std::string text{std::istreambuf_iterator<char>{in}, {}};
        return text.find(what) != std::string::npos;
    };

    EXPECT_EQ(mpris_get("MinimumRate"), "(<0.5>,)\n");
    EXPECT_EQ(mpris_get("MaximumRate"), "(<2.0>,)\n");
    EXPECT_EQ(mpris_get("Rate"), "(<1.0>,)\n");
    set_rate("1.4");  // between 1.25 and 1.5: the nearer one
    EXPECT_TRUE(eventually([&] { return mpris_get("Rate") == "(<1.5>,)\n"; })) << mpris_get("Rate");
    EXPECT_TRUE(eventually([&] { return find_text("1.5\u00d7").has_value(); })) << "the bar does not show 1.5\u00d7";
    EXPECT_TRUE(eventually([&] { return signalled("'Rate': <1.5>"); })) << "no PropertiesChanged for the rate";
    key("bracketright");  // the key one speed faster
    EXPECT_TRUE(eventually([&] { return mpris_get("Rate") == "(<2.0>,)\n"; })) << mpris_get("Rate");
    EXPECT_TRUE(eventually([&] { return signalled("'Rate': <2.0>"); })) << "the key's change was not told";
    for (auto const& [asked, got] : {std::pair{"0.1", "(<0.5>,)\n"}, {"7.0", "(<2.0>,)\n"}, {"0.8", "(<0.75>,)\n"}}) {
        set_rate(asked);
        EXPECT_TRUE(eventually([&] { return mpris_get("Rate") == got; })) << asked << " gave " << mpris_get("Rate");
    }
}

// A desktop's panel opens what it is given as the command line does, and names what plays; what
// the player cannot take is refused, not answered as done.
TEST_F(Controls, PlayerctlOpensAnAddressAndReadsItsMetadata) {
    auto playerctl = [&](std::string const& arguments) {
        return desktop->run("playerctl --player=tavolinquester " + arguments, 10s);
    };
    auto other = clip();
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(playerctl("open 'file://" + other.string() + "'")) << "playerctl could not open the clip";
    EXPECT_TRUE(eventually([&] {
        return playerctl("metadata --format '{{title}}|{{mpris:length}}'").value_or("") ==
               other.filename().string() + "|2000000\n";
    })) << playerctl("metadata").value_or("no metadata");
    EXPECT_TRUE(eventually([&] { return playerctl("status").value_or("") == "Playing\n"; }));

    auto open_uri = [&](std::string const& uri) {
        return mpris_answer("org.mpris.MediaPlayer2.Player.OpenUri '" + uri + "'");
    };
    for (std::string uri : {"gopher://example.com/clip.mp4", "file:///nowhere/clip.mp4", "no address at all"})
        EXPECT_FALSE(open_uri(uri)) << uri << " was answered as opened";
    EXPECT_FALSE(dialog_showing()) << "a refused address still reached the window";
    EXPECT_EQ(playerctl("metadata title").value_or(""), other.filename().string() + "\n") << "what plays changed";
    EXPECT_TRUE(open_uri("file://" + long_clip().string()));
    EXPECT_TRUE(
        eventually([&] { return playerctl("metadata title").value_or("") == long_clip().filename().string() + "\n"; }));
}

TEST_F(Controls, AControlsTooltipSaysWhatItDoes) {
    for (std::string name : {"Mute", "Full screen"}) {
        auto button = control(name);
        ASSERT_TRUE(button) << name;
        desktop->run("xdotool mousemove " + std::to_string(button->x + button->width / 2) + " " +
                     std::to_string(button->y + button->height / 2));
        // The tooltip is a window of its own with a label in it.
        EXPECT_TRUE(eventually([&] {
            bool inTooltip = false;
            for (auto const& node : tree()) {
                if (node.depth <= 2) inTooltip = node.name == "GtkTooltipWindow";
                if (inTooltip && node.role == "label" && node.text == name) return true;
            }
            return false;
        })) << "no tooltip saying " << name;
    }
}

// The pictures move under the bar, and the bar stays drawn over them: the glyph of a button keeps
// its pixels from one look to the next.
TEST_F(Controls, TheBarStaysOverTheMovingPictures) {
    auto mute = control("Mute");
    ASSERT_TRUE(mute);
    auto first = desktop->screenshot();
    ASSERT_FALSE(first.rgb.empty());
    // The button's lightest pixel is one of its glyph's.
    int glyphX = mute->x, glyphY = mute->y, lightest = -1;
    for (int y = mute->y; y < mute->y + mute->height; ++y)
        for (int x = mute->x; x < mute->x + mute->width; ++x)
            if (auto const* p = first.at(x, y); p[0] + p[1] + p[2] > lightest) {
                lightest = p[0] + p[1] + p[2];
                glyphX = x, glyphY = y;
            }
    ASSERT_GT(lightest, 3 * 200) << "the button shows no light glyph";
    double moved = 0;
    for (int look = 0; look < 6; ++look) {
        std::this_thread::sleep_for(150ms);
        auto later = desktop->screenshot();
        ASSERT_FALSE(later.rgb.empty());
        moved = std::max(moved, later.difference(first, media.x, media.y, media.width, media.height / 2));
        auto const* was = first.at(glyphX, glyphY);
        auto const* is = later.at(glyphX, glyphY);
        EXPECT_TRUE(was[0] == is[0] && was[1] == is[1] && was[2] == is[2])
            << "look " << look << ": the glyph's pixel went from " << int{was[0]} << "," << int{was[1]} << ","
            << int{was[2]} << " to " << int{is[0]} << "," << int{is[1]} << "," << int{is[2]};
    }
    EXPECT_GT(moved, 0.005) << "the pictures did not move meanwhile";
}

// A clip of the window's own shape, 3:2: its pictures fill the media area and the whole bar lies over
// them.
class BarOverPictures : public Controls {
protected:
    std::filesystem::path const& playing() const override {
        static std::filesystem::path const made =
            make_clip("three-two.mp4",
                      "-f lavfi -i testsrc2=size=360x240:rate=25 -f lavfi -i sine=frequency=440 -t 12 "
                      "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart");
        return made;
    }
};

// The bar over the moving pictures is drawn with each of them, and what changes in it shows on every
// look, not only on those that catch GTK drawing the bar anew: the time played, in white that no
// picture under the darkened bar reaches, changes over three seconds.
TEST_F(BarOverPictures, TheTimePlayedChangesOnScreen) {
    auto glyphs = [&](accessible const& label) {
        auto shot = desktop->screenshot();
        std::vector<bool> white;
        for (int y = label.y; y < label.y + label.height; ++y)
            for (int x = label.x; x < label.x + label.width; ++x) {
                auto const* p = shot.at(x, y);
                white.push_back(p[0] > 200 && p[1] > 200 && p[2] > 200);
            }
        return white;
    };
    auto differing = [](std::vector<bool> const& one, std::vector<bool> const& other) {
        int count = 0;
        for (std::size_t i = 0; i < one.size() && i < other.size(); ++i) count += one[i] != other[i];
        return count;
    };
    // From whatever second a busy machine first reads, to three seconds on (the clip lasts twelve).
    int first = -1;
    ASSERT_TRUE(eventually([&] { return (first = time_played()) >= 1; }));
    ASSERT_LE(first, 8) << "the clip was nearly over before the clock was read";
    auto label = clock_beside_seek_bar(-1);
    ASSERT_TRUE(label);
    // The picture fills the area's height, 3:2 and centred: the clock lies on it.
    double pictureWidth = std::min<double>(media.width, media.height * 1.5);
    double pictureLeft = media.x + (media.width - pictureWidth) / 2;
    ASSERT_GE(label->x, pictureLeft) << "the clock is not over the picture";
    ASSERT_LE(label->x + label->width, pictureLeft + pictureWidth) << "the clock is not over the picture";
    auto early = glyphs(*label);
    ASSERT_TRUE(eventually([&] { return time_played() >= first + 3; }));
    auto later = label;
    ASSERT_TRUE(later = clock_beside_seek_bar(-1));
    ASSERT_EQ(later->x, label->x);
    int fewest = std::numeric_limits<int>::max();
    for (int look = 0; look < 3; ++look) fewest = std::min(fewest, differing(early, glyphs(*label)));
    EXPECT_GT(fewest, 10) << "the clock over the picture looked the same three seconds later";
    EXPECT_FALSE(still(*desktop, media)) << "the pictures did not move meanwhile";
}

// GTK redraws the bar and the strip of picture under it while the pictures are put past it; those
// small images go through the connection, so the only shared memory is the one the pictures are
// put from, not a toolkit pool that keeps megabytes touched.
TEST_F(BarOverPictures, ThePicturesAreTheOnlySharedMemory) {
    ASSERT_TRUE(eventually([&] { return time_played() >= 3; })) << "the time played stopped at " << time_played();
    EXPECT_FALSE(still(*desktop, media)) << "the pictures do not move";
    EXPECT_EQ(mappings_of(player.pid(), "/SYSV"), 1) << "the segments of shared memory the player has mapped";
}

// TAVOLINQUESTER_TOOLKIT_SHM=1 leaves the question of shared memory to libXext: cairo sends the
// bar's images through a pool of its own again, beside the segment the pictures are put from.
class BarOverPicturesWithToolkitSharedMemory : public BarOverPictures {
protected:
    std::map<std::string, std::string> player_environment() const override {
        return {{"TAVOLINQUESTER_TOOLKIT_SHM", "1"}};
    }
};

TEST_F(BarOverPicturesWithToolkitSharedMemory, TheToolkitHasSharedMemoryOfItsOwn) {
    EXPECT_TRUE(eventually([&] { return mappings_of(player.pid(), "/SYSV") > 1; }))
        << "the segments of shared memory the player has mapped: " << mappings_of(player.pid(), "/SYSV");
}

TEST_F(Controls, ThePlayButtonPausesAndPlaysAgain) {
    auto pause = control("Pause");
    ASSERT_TRUE(pause);
    click(*pause);
    EXPECT_TRUE(eventually([&] { return control("Play").has_value(); })) << "the button did not become Play";
    EXPECT_TRUE(eventually([&] { return still(*desktop, media); })) << "the pictures went on moving";
    click(*control("Play"));
    EXPECT_TRUE(eventually([&] { return !still(*desktop, media); })) << "the pictures did not move again";
    EXPECT_TRUE(control("Pause")) << "the button did not become Pause again";
    // The clicks left the focus with the video: Space still pauses.
    key("space");
    EXPECT_TRUE(eventually([&] { return control("Play").has_value(); })) << "Space no longer pauses";
}

TEST_F(Controls, TheSeekBarAndTheArrowKeysMoveThePosition) {
    // Paused, the position only moves when it is moved.
    key("space");
    ASSERT_TRUE(eventually([&] { return control("Play").has_value(); }));
    auto seek = control("Seek");
    ASSERT_TRUE(seek);
    desktop->run("xdotool mousemove " + std::to_string(seek->x + seek->width * 3 / 4) + " " +
                 std::to_string(seek->y + seek->height / 2) + " click 1");
    int at = -1;
    EXPECT_TRUE(eventually([&] { return (at = time_played()) >= 8 && at <= 10; }))
        << "a click at three quarters of the bar went to " << at << " s of 12";
    // The bar's coloured part runs from its start to the knob: it ends where the position is.
    double reaches = -1;
    auto shows = [&](int seconds) {
        auto shot = desktop->screenshot();
        int y = seek->y + seek->height / 2, end = -1;
        for (int x = seek->x; x < seek->x + seek->width; ++x) {
            auto const* p = shot.at(x, y);
            if (p[2] > 180 && p[0] < 100) end = x;
        }
        reaches = static_cast<double>(end - seek->x) / seek->width;
        return std::abs(reaches - seconds / 12.0) < 0.1;
    };
    EXPECT_TRUE(eventually([&] { return shows(at); })) << "at " << at << " s the bar was coloured to " << reaches;
    int clicked = at;
    key("Left");
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == clicked - 5; })) << "Left went to " << at << " s";
    EXPECT_TRUE(eventually([&] { return shows(at); })) << "at " << at << " s the bar was coloured to " << reaches;
    key("Right");
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == clicked; })) << "Right went to " << at << " s";
    // A notch of the wheel over the bar is ten seconds: down goes back, up forward.
    auto wheel = [&](int button) {
        desktop->run("xdotool mousemove " + std::to_string(seek->x + seek->width / 2) + " " +
                     std::to_string(seek->y + seek->height / 2) + " click " + std::to_string(button));
    };
    wheel(5);
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == std::max(0, clicked - 10); }))
        << "the wheel down went to " << at << " s";
    int back = at;
    wheel(4);
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == back + 10; })) << "the wheel up went to " << at << " s";
    // Seeking past the end stops at the end, not beyond it.
    key("Right Right");
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == 12; })) << "Right past the end went to " << at << " s";
}

// A screen reader reads the position from the seek bar, in seconds with its bounds and as words,
// and sets it: setting it seeks.
TEST_F(Controls, TheSeekBarTellsAndTakesThePositionThroughAtSpi) {
    key("space");
    ASSERT_TRUE(eventually([&] { return control("Play").has_value(); }));
    int at = time_played();
    std::optional<seek_value> value;
    EXPECT_TRUE(eventually([&] {
        value = read_seek_value(*desktop);
        return value && std::abs(value->now - at) < 1 && value->minimum == 0 && std::abs(value->maximum - 12) < 0.1 &&
               value->description == "0:0" + std::to_string(at) + " of 0:12";
    })) << "at " << at << " s the bar said " << (value ? std::to_string(value->now) + " in [" +
                                                          std::to_string(value->minimum) + ", " +
                                                          std::to_string(value->maximum) + "], " + value->description
                                                    : std::string{"nothing"});
    read_seek_value(*desktop, "9");
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == 9; })) << "setting 9 went to " << at << " s";
    EXPECT_TRUE(eventually([&] {
        value = read_seek_value(*desktop);
        return value && std::abs(value->now - 9) < 0.5 && value->description == "0:09 of 0:12";
    })) << "after the seek the bar said " << (value ? value->description : std::string{"nothing"});
}

// With the keyboard focus on the seek bar, its own keys move the position: Left and Right by a small
// step, Page Up and Page Down by a large one (past either end of this clip), Home and End to the ends.
TEST_F(Controls, TheFocusedSeekBarMovesThePositionWithItsKeys) {
    key("space");
    ASSERT_TRUE(eventually([&] { return control("Play").has_value(); }));
    bool focused = false;
    for (int tab = 0; tab < 30 && !focused; ++tab) {
        key("Tab");
        focused = eventually([&] { auto seek = control("Seek"); return seek && seek->has("focused"); }, 1s);
    }
    ASSERT_TRUE(focused) << "Tab never reached the seek bar";
    int at = -1;
    struct step {
        char const* keys;
        int seconds;
    };
    for (auto [keys, seconds] : {step{"Page_Up", 12}, {"Left", 7}, {"Page_Down", 0}, {"Right", 5}, {"End", 12},
                                 {"Home", 0}}) {
        key(keys);
        EXPECT_TRUE(eventually([&] { return (at = time_played()) == seconds; })) << keys << " went to " << at << " s";
        EXPECT_TRUE(control("Seek")->has("focused")) << keys << " took the focus from the bar";
    }
}

// A message over the picture reaches a screen reader as it appears: a node it has read already, in
// a role it announces, sends a name-change event with the message, and the focused picture takes it
// as its description.
TEST_F(Controls, AMessageOverThePictureReachesAScreenReaderAsANamedAlert) {
    auto heard = desktop->folder() / "names.log";
    auto listener = desktop->start({"/usr/bin/python3", std::string{E2E_SOURCE_DIR} + "/accessible_tree.py",
                                    "--name-changes", "tavolinquester", "60"},
                                   "names");
    auto log = [&] {
        std::ifstream in{heard};
        return std::string{std::istreambuf_iterator<char>{in}, {}};
    };
    ASSERT_TRUE(eventually([&] { return log().find("listening") != std::string::npos; }, 30s));
    key("bracketright");
    EXPECT_TRUE(eventually([&] { return log().find("alert\tSpeed: 1.25×\n") != std::string::npos; }))
        << "the reader heard:\n" << log();
    std::optional<accessible> message;
    EXPECT_TRUE(eventually([&] {
        for (auto const& node : tree())
            if (node.name == "Speed: 1.25×") message = node;
        return message.has_value();
    })) << "no node was named with the message";
    if (message) {
        EXPECT_EQ(message->role, "alert");
        EXPECT_EQ(message->text, "Speed: 1.25×");
    }
    // A reader that has not met the alert (Orca reads only what the focus leads it to) says a new
    // description of the focused node: the picture, with the keys on it, takes the latest message.
    auto picture = [&] {
        std::optional<accessible> found;
        for (auto const& node : tree())
            if (node.name == "Media") found = node;
        return found;
    };
    std::optional<accessible> media;
    EXPECT_TRUE(eventually([&] { return (media = picture()) && media->description == "Speed: 1.25×"; }))
        << "the picture's description is \"" << (media ? media->description : "") << "\"";
    EXPECT_TRUE(media && media->has("focused")) << "the picture has not the focus";
    key("bracketright");
    EXPECT_TRUE(eventually([&] { return (media = picture()) && media->description == "Speed: 1.5×"; }))
        << "the picture's description is \"" << (media ? media->description : "") << "\"";
}

// Each layout of the window costs the X server several round trips (the window's geometry, its
// monitor's work area) and writes the window's size hints anew for the window manager. The clock and
// the seek bar follow playback by being drawn anew, not laid out: while the pictures play, the hints
// are not written again.
TEST_F(Controls, WhileThePicturesPlayTheWindowIsNotLaidOutAgain) {
    auto id = window_id();
    ASSERT_TRUE(id);
    ASSERT_TRUE(eventually([&] { return time_played() >= 1; }));
    auto written = [&] {
        std::ifstream in{desktop->folder() / "size-hints.log"};
        std::string text{std::istreambuf_iterator<char>{in}, {}};
        int count = 0;
        for (auto at = text.find("WM_NORMAL_HINTS("); at != std::string::npos;
             at = text.find("WM_NORMAL_HINTS(", at + 1))
            ++count;
        return count;
    };
    auto spy = desktop->start({"xprop", "-spy", "-id", *id, "WM_NORMAL_HINTS"}, "size-hints");
    // xprop prints the hints as they are once it is watching them, then each time they are written.
    ASSERT_TRUE(eventually([&] { return written() >= 1; }));
    int from = time_played();
    ASSERT_TRUE(eventually([&] { return time_played() >= from + 3; }));
    EXPECT_EQ(written(), 1) << "the size hints were written again while three seconds played";
    EXPECT_FALSE(still(*desktop, media)) << "the pictures did not move meanwhile";
}

TEST_F(Controls, InFullScreenTheBarAndThePointerHideWhileThePointerRests) {
    auto id = window_id();
    ASSERT_TRUE(id);
    auto before = window_size(*desktop, *id);
    auto full = control("Full screen");
    ASSERT_TRUE(full);
    click(*full);
    ASSERT_TRUE(eventually([&] { return window_size(*desktop, *id) == "1280x800"; })) << "the button did not fill the screen";
    // Rest the pointer over the picture, away from the bar.
    desktop->run("xdotool mousemove 640 300");
    EXPECT_TRUE(eventually([&] { return !control("Seek"); }, 10s)) << "the bar did not hide";
    desktop->run("xdotool mousemove 660 320");
    EXPECT_TRUE(eventually([&] { return control("Seek").has_value(); })) << "the bar did not come back when the pointer moved";
    auto leave = control("Leave full screen");
    ASSERT_TRUE(leave) << "the full-screen button does not offer to leave";
    click(*leave);
    EXPECT_TRUE(eventually([&] { return window_size(*desktop, *id) == before; })) << "the button did not leave full screen";
    // Out of full screen the bar stays, however long the pointer rests: past the time it would hide
    // after in full screen, and a second more for the bar's next look at the pointer.
    std::this_thread::sleep_for(std::chrono::microseconds{platform::desktop::transport_controls::hide_after_us} + 1s);
    EXPECT_TRUE(control("Seek")) << "the bar hid outside full screen";
}

// What the device plays while the volume and mute change: the clip's tone, quieter, silent, back.
class HearingClip : public PlayerWindow {
protected:
    void SetUp() override {
        PlayerWindow::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(long_clip().empty());
        played = desktop->folder() / "played.raw";
        restart_hearing(played);
        if (HasFatalFailure()) return;
        type(long_clip().string());
        key("Return");
        ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    }
    // The loudest of what was played in the last quarter second, once what was asked for is heard.
    float loudness_after_a_moment() const {
        std::this_thread::sleep_for(1s);
        return peak_of_last(samples_in(played), 44100 / 4);
    }
    std::filesystem::path played;
};

TEST_F(HearingClip, VolumeAndMuteChangeWhatIsHeard) {
    float loud = 0;
    ASSERT_TRUE(eventually([&] { return (loud = loudness_after_a_moment()) > 0.02f; }, 30s)) << "no sound was heard";
    key("Down Down");  // a half to three tenths
    float quieter = loudness_after_a_moment();
    EXPECT_NEAR(quieter / loud, 0.6, 0.08) << "loud " << loud << ", after two steps down " << quieter;
    key("m");
    EXPECT_EQ(loudness_after_a_moment(), 0.0f) << "sound went on after M";
    auto unmute = find_text("Unmute");
    ASSERT_TRUE(unmute) << "the mute button does not offer to unmute";
    click(*unmute);
    float back = loudness_after_a_moment();
    EXPECT_NEAR(back / quieter, 1.0, 0.1) << "after unmuting " << back << ", before muting " << quieter;
}

// Paused a while, the sound device is let go, so that a paused player costs nothing: SDL's disk
// device stops being written. Play takes it again, and the sound goes on.
TEST_F(HearingClip, PausedAWhileTheDeviceRestsAndPlayBringsTheSoundBack) {
    ASSERT_TRUE(eventually([&] { return loudness_after_a_moment() > 0.02f; }, 30s)) << "no sound was heard";
    key("space");
    ASSERT_TRUE(eventually([&] { return find_text("Play").has_value() && !find_text("Pause"); }))
        << "space did not pause";
    auto written = [&] { return std::filesystem::exists(played) ? std::filesystem::file_size(played) : 0; };
    EXPECT_TRUE(eventually(
        [&] {
            auto before = written();
            std::this_thread::sleep_for(500ms);
            return written() == before;
        },
        15s))
        << "the paused device went on being fed";
    key("space");
    EXPECT_TRUE(eventually([&] { return loudness_after_a_moment() > 0.02f; }, 30s)) << "no sound after play";
}

// The server goes silent halfway: what has arrived plays, then the area says it waits for more.
TEST_F(PlayerWindow, AStreamThatStallsMidwaySaysItIsBuffering) {
    ASSERT_FALSE(long_clip().empty());
    test_support::loopback_http_server server{long_clip().parent_path()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::stall_after,
                         std::filesystem::file_size(long_clip()) / 2);
    type(server.url(long_clip().filename().string()));
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    EXPECT_TRUE(eventually([&] { return find_text("Buffering…").has_value(); })) << "the area never said it is buffering";
    EXPECT_FALSE(find_text("Opening…")) << "a stream that played is not opening";
}

// How long the player takes to answer the accessibility bus: only a main loop that runs answers.
int answer_ms(desktop_session const& desktop, process& player) {
    auto lines = desktop.accessible_tree("--answer-ms " + std::to_string(player.pid()));
    return lines.empty() ? -1 : std::atoi(lines.front().c_str());
}

// A server that never answers: the window goes on answering and says it opens, and Esc gives the
// open up.
TEST_F(PlayerWindow, AServerThatNeverAnswersLeavesTheWindowAnswering) {
    test_support::loopback_http_server server{clip_folder()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::never_answer);
    type(server.url("clip.mp4"));
    key("Return");
    ASSERT_TRUE(eventually([&] { return find_text("Opening…").has_value(); })) << "the area never said it opens";
    for (int look = 0; look < 3; ++look) {
        int took = answer_ms(*desktop, player);
        std::printf("  look %d: the window answered in %d ms\n", look, took);
        EXPECT_GE(took, 0);
        // A main loop that runs answers well within the second a stopped one never answers in, however
        // busy the machine.
        EXPECT_LT(took, 1000) << "look " << look << ": the window took " << took << " ms to answer";
    }
    EXPECT_FALSE(dialog_showing());
    // The same question of a window whose main loop is stopped is not answered: it is a real question.
    ::kill(player.pid(), SIGSTOP);
    int frozen = answer_ms(*desktop, player);
    ::kill(player.pid(), SIGCONT);
    std::printf("  stopped, the window answered in %d ms\n", frozen);
    EXPECT_GE(frozen, 1000);
    key("Escape");
    EXPECT_TRUE(eventually([&] { return !find_text("Opening…"); })) << "Esc did not give up the open";
    EXPECT_FALSE(dialog_showing()) << "giving up an open is no failure";
}

// The server is silent for fifteen seconds a quarter of the way in, longer than a read used to wait:
// the area says it is buffering, then the rest (long enough to be seen moving) plays to the end.
TEST_F(PlayerWindow, AStreamThatStallsFifteenSecondsResumesAndReachesItsEnd) {
    ASSERT_FALSE(long_clip().empty());
    test_support::loopback_http_server server{long_clip().parent_path()};
    server.set_behaviour(test_support::loopback_http_server::behaviour::pause_after,
                         std::filesystem::file_size(long_clip()) / 4, 15s);
    type(server.url(long_clip().filename().string()));
    key("Return");
    auto media = media_area();
    ASSERT_TRUE(media);
    ASSERT_TRUE(eventually([&] { return find_text("Buffering…").has_value(); }, 20s))
        << "the area never said it is buffering";
    EXPECT_TRUE(eventually([&] { return moving_pictures(*desktop, *media); }, 30s))
        << "the pictures did not move again";
    EXPECT_TRUE(eventually([&] { return find_text("Play").has_value() && still(*desktop, *media); }, 30s))
        << "playback did not come to its end";
    EXPECT_FALSE(dialog_showing()) << "the pause ended in a failure";
}

// Far from a key frame, Right moves five seconds forward, also while paused, and shows the picture there.
class LongGopClip : public Controls {
protected:
    std::filesystem::path const& playing() const override { return long_gop_clip(); }
};

TEST_F(LongGopClip, RightMovesForwardAndAPausedSeekShowsTheNewPicture) {
    ASSERT_TRUE(eventually([&] { return time_played() >= 1; }));
    key("space");
    ASSERT_TRUE(eventually([&] { return control("Play").has_value() && still(*desktop, media); }));
    int paused_at = time_played();
    ASSERT_GE(paused_at, 1);
    ASSERT_LE(paused_at, 6);
    auto before = desktop->screenshot();
    key("Right");
    int at = -1;
    EXPECT_TRUE(eventually([&] { return (at = time_played()) == paused_at + 5; }))
        << "Right from " << paused_at << " s went to " << at << " s";
    EXPECT_TRUE(eventually([&] {
        return desktop->screenshot().difference(before, media.x, media.y, media.width, media.height) > 0.01;
    })) << "the paused picture did not change";
    EXPECT_TRUE(control("Play")) << "the seek started playing";
    key("space");
    EXPECT_TRUE(eventually([&] { return time_played() >= paused_at + 6; })) << "playing did not go on from there";
}

// What the player keeps from one run to the next, in its state file under the desktop's home: the
// volume and mute, the window's size, the addresses entered (offered again as one types), and where
// long media was left.
class KeptState : public Controls {
protected:
    std::filesystem::path state_file() const {
        return desktop->folder() / "home" / ".local" / "state" / "tavolinquester" / "state";
    }
    std::string state_text() const {
        std::ifstream in{state_file()};
        return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
    }
    // Ctrl+Q, as a user ends the player, and a start again, ready for keys.
    void restart() {
        key("ctrl+q");
        ASSERT_EQ(player.wait(20s), 0) << "the player did not end on Ctrl+Q";
        player = desktop->start({E2E_PLAYER}, "player-again");
        ASSERT_TRUE(eventually([&] { return window_id().has_value() && pane_showing(); }, 20s)) << "no window appeared";
        ASSERT_TRUE(eventually([&] { return ready_for_keys(); }, 20s)) << "the address box never took the focus";
    }
    void open_clip(std::filesystem::path const& clip) {
        type(clip.string());
        key("Return");
        ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
    }
};

TEST_F(KeptState, VolumeMuteTheWindowsSizeAndTheAddressesOutliveTheRun) {
    key("m");
    ASSERT_TRUE(eventually([&] { return control("Unmute").has_value(); })) << "M did not mute";
    key("Down Down");
    auto id = window_id();
    ASSERT_TRUE(id);
    desktop->run("xdotool windowsize --sync " + *id + " 900 560");
    ASSERT_TRUE(eventually([&] { return window_size(*desktop, *id) == "900x560"; }))
        << "the window did not take the size";
    restart();
    if (HasFatalFailure()) return;
    std::string kept = state_text();
    EXPECT_NE(kept.find("\nvolume 0.3\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\nmuted 1\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\nwindow 900 560 0\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\nrecent " + playing().string() + "\n"), std::string::npos) << kept;
    EXPECT_EQ(window_size(*desktop, *window_id()), "900x560");
    // The start of the address offers the one entered before; Down puts it into the box, Enter opens it.
    std::string start = playing().string().substr(0, 12);
    type(start);
    EXPECT_TRUE(eventually([&] {
        for (auto const& node : tree())
            if (node.role == "label" && node.text == playing().string()) return true;
        return false;
    })) << "typing \""
        << start << "\" offered nothing";
    key("Down");
    EXPECT_TRUE(eventually([&] {
        auto focused = find_role("text", "focused");
        return focused && focused->text == playing().string();
    })) << "Down did not put the address into the box";
    key("Return");
    ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the address from the list did not open";
    EXPECT_TRUE(eventually([&] { return control("Unmute").has_value(); })) << "the player forgot it was muted";
}

// Only an address that opened is kept: one that failed to open is not offered again.
TEST_F(KeptState, OnlyAnAddressThatOpenedIsKept) {
    key("ctrl+l");
    ASSERT_TRUE(eventually([&] { return find_role("text", "focused").has_value(); }))
        << "Ctrl+L did not take the focus to the address box";
    key("End shift+Home BackSpace");
    ASSERT_TRUE(eventually([&] { return ready_for_keys(); })) << "the address box was not emptied";
    std::string missing = (clip_folder() / "no such clip.mp4").string();
    type(missing);
    key("Return");
    ASSERT_TRUE(eventually([&] { return dialog_showing(); })) << "no dialog for a missing file";
    auto close = find_text("Close");
    ASSERT_TRUE(close);
    click(*close);
    ASSERT_TRUE(eventually([&] { return !dialog_showing(); }));
    restart();
    if (HasFatalFailure()) return;
    EXPECT_NE(state_text().find("\nrecent " + playing().string() + "\n"), std::string::npos) << state_text();
    EXPECT_EQ(state_text().find("no such clip"), std::string::npos) << "an address that failed was kept";
}

// The empty box offers the addresses entered before when it gets the focus or Down is pressed in
// it, each by its name in a list a screen reader reads, and the list's last entry empties it, in
// the state file too.
TEST_F(KeptState, TheEmptyBoxOffersTheAddressesAndTheListsLastEntryClearsThem) {
    restart();
    if (HasFatalFailure()) return;
    auto rows = [&] {
        std::vector<accessible> found;
        bool inList = false;
        int depth = 0;
        for (auto const& node : tree()) {
            if (inList && node.depth <= depth) inList = false;
            if (node.name == "Addresses entered before") {
                inList = true;
                depth = node.depth;
                EXPECT_EQ(node.role, "list");
            } else if (inList && node.role == "list item") {
                found.push_back(node);
            }
        }
        return found;
    };
    auto row_names = [&] {
        std::vector<std::string> names;
        for (auto const& row : rows()) names.push_back(row.name);
        return names;
    };
    auto rows_said = [&] {
        std::string said;
        for (auto const& row : rows()) said += "[" + row.name + ": " + row.states + "] ";
        return said;
    };
    std::vector<std::string> const offered{playing().string(), "Clear recent addresses"};
    EXPECT_TRUE(eventually([&] { return row_names() == offered; }))
        << "the empty focused box offers " << ::testing::PrintToString(row_names());
    key("Escape");
    EXPECT_TRUE(eventually([&] { return rows().empty(); })) << "Esc left the list";
    key("Down");
    EXPECT_TRUE(eventually([&] { return row_names() == offered; })) << "Down did not offer them";
    key("Down");
    EXPECT_TRUE(eventually([&] {
        auto focused = find_role("text", "focused");
        auto shown = rows();
        return focused && focused->text == playing().string() && shown.size() == 2 && shown[0].has("selected");
    })) << "Down did not choose the address: "
        << rows_said();
    // The focus stays in the box: its description says the row chosen, which a reader speaks.
    auto box_says = [&] {
        auto focused = find_role("text", "focused");
        return focused ? focused->description : std::string{};
    };
    EXPECT_TRUE(eventually([&] { return box_says() == playing().string() + ", recent address 1 of 1"; }))
        << "the box says \"" << box_says() << "\"";
    key("Down");
    EXPECT_TRUE(eventually([&] {
        auto shown = rows();
        return ready_for_keys() && shown.size() == 2 && shown[1].has("selected") && !shown[0].has("selected");
    })) << "Down did not choose the last entry, with the box as it was: "
        << rows_said();
    EXPECT_TRUE(eventually([&] { return box_says() == "Clear recent addresses"; })) << box_says();
    key("Return");
    EXPECT_TRUE(eventually([&] { return rows().empty(); })) << "the list stayed";
    EXPECT_TRUE(eventually([&] { return state_text().find("\nrecent ") == std::string::npos; }))
        << "the state file still has them: " << state_text();
    EXPECT_TRUE(pane_showing()) << "Enter on the last entry opened something";
    EXPECT_TRUE(eventually([&] { return box_says().empty(); })) << "the box still says \"" << box_says() << "\"";
    EXPECT_FALSE(dialog_showing());
    key("Down");
    EXPECT_TRUE(rows().empty()) << "the list came back: " << ::testing::PrintToString(row_names());
}

TEST_F(KeptState, ABrokenStateFileGivesTheDefaults) {
    restart();
    if (HasFatalFailure()) return;
    key("ctrl+q");
    ASSERT_EQ(player.wait(20s), 0);
    std::ofstream{state_file(), std::ios::binary | std::ios::trunc} << "\x01\x02 not a state file \xff\nvolume 7\n";
    player = desktop->start({E2E_PLAYER}, "player-after-garbage");
    ASSERT_TRUE(eventually([&] { return window_id().has_value() && pane_showing(); }, 20s)) << "no window appeared";
    EXPECT_EQ(window_size(*desktop, *window_id()), "1024x640") << "not the default size";
    EXPECT_TRUE(player.running());
}

// Media longer than two minutes starts again where it was left, and "Start over" takes it back.
class LongClip : public KeptState {
protected:
    std::filesystem::path const& playing() const override {
        static std::filesystem::path const made =
            make_clip("two and a half minutes.mp4",
                      "-f lavfi -i testsrc2=size=160x120:rate=10 -f lavfi -i sine=frequency=440 -t 150 "
                      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k -movflags +faststart");
        return made;
    }
};

TEST_F(LongClip, StartsWhereItWasLeftAndStartOverGoesBack) {
    for (int step = 0; step < 12; ++step) key("Right");
    ASSERT_TRUE(eventually([&] { return time_played() >= 55; })) << "twelve steps did not reach a minute";
    restart();
    if (HasFatalFailure()) return;
    EXPECT_NE(state_text().find("\nposition "), std::string::npos) << state_text();
    open_clip(playing());
    if (HasFatalFailure()) return;
    auto start_over = [&] {
        for (auto const& node : tree())
            if (node.name == "Start over" && node.width > 0) return std::optional<accessible>{node};
        return std::optional<accessible>{};
    };
    ASSERT_TRUE(eventually([&] { return start_over().has_value(); })) << "no \"Start over\" after resuming";
    EXPECT_GE(time_played(), 55) << "it did not start where it was left";
    click(*start_over());
    EXPECT_TRUE(eventually([&] {
        int at = time_played();
        return at >= 0 && at < 10;
    })) << "\"Start over\" did not go back";
    EXPECT_TRUE(eventually([&] { return !start_over().has_value(); })) << "the button stayed";
}

}  // namespace
}  // namespace e2e
