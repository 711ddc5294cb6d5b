#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clips.h"
#include "desktop_session.h"

namespace e2e {

// The number of seconds a clock text "m:ss" shows; -1 when it is not one.
inline int seconds_of(std::string const& text) {
    int minutes = 0, seconds = 0;
    if (std::sscanf(text.c_str(), "%d:%d", &minutes, &seconds) != 2) return -1;
    return minutes * 60 + seconds;
}

// How many of the process's mappings name `what` (a library, "/SYSV" for shared memory).
inline int mappings_of(int pid, std::string const& what) {
    std::ifstream maps{"/proc/" + std::to_string(pid) + "/maps"};
    int count = 0;
    for (std::string line; std::getline(maps, line);) count += line.find(what) != std::string::npos;
    return count;
}

// One node of the window's accessibility tree.
struct accessible {
    int depth = 0;
    std::string role, name, text, states, description;
    std::string labelled_by;  // the names a reader takes this node's name from, "|"-separated
    int x = 0, y = 0, width = 0, height = 0;

    bool has(std::string const& state) const { return states.find(state) != std::string::npos; }
};

inline std::vector<accessible> parse_tree(std::vector<std::string> const& lines) {
    std::vector<accessible> nodes;
    for (auto const& line : lines) {
        std::vector<std::string> fields;
        std::stringstream in{line};
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        if (fields.size() < 6) continue;
        accessible node;
        node.depth = std::atoi(fields[0].c_str());
        node.role = fields[1];
        node.name = fields[2];
        node.text = fields[3];
        node.states = fields[4];
        std::sscanf(fields[5].c_str(), "%d,%d,%d,%d", &node.x, &node.y, &node.width, &node.height);
        if (fields.size() > 6) node.description = fields[6];
        if (fields.size() > 7) node.labelled_by = fields[7];
        nodes.push_back(node);
    }
    return nodes;
}

// The player running on a desktop of its own, and what a user does with it.
class PlayerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_unique<desktop_session>();
        player = desktop->start({E2E_PLAYER}, "player", player_environment());
        ASSERT_TRUE(eventually([&] { return window_id().has_value(); }, 20s)) << "no window appeared";
        ASSERT_TRUE(eventually([&] { return pane_showing(); }, 20s)) << "the window's accessible tree never showed the pane";
        ASSERT_TRUE(eventually([&] { return ready_for_keys(); }, 20s)) << "the address box never took the focus";
    }
    void TearDown() override {
        player.stop();
        desktop.reset();
    }
    // What the player's environment has besides the desktop's.
    virtual std::map<std::string, std::string> player_environment() const { return {}; }

    std::optional<std::string> window_id() const {
        auto found = desktop->run("xdotool search --onlyvisible --name 'Tavolinquester$'", 5s);
        if (!found || found->empty()) return std::nullopt;
        return found->substr(0, found->find('\n'));
    }
    std::size_t window_count() const {
        auto found = desktop->run("xdotool search --onlyvisible --name 'Tavolinquester$'", 5s);
        if (!found) return 0;
        return static_cast<std::size_t>(std::count(found->begin(), found->end(), '\n'));
    }

    std::vector<accessible> tree() const { return parse_tree(desktop->accessible_tree("tavolinquester")); }
    // The node that has the keyboard focus, once one has it.
    std::optional<accessible> focused() const {
        std::optional<accessible> found;
        eventually([&] {
            for (auto const& node : tree())
                if (node.has("focused") && node.width > 0) return (found = node).has_value();
            return false;
        });
        return found;
    }

    // A node that shows this text as its name or its text. Only what is on screen is in the tree: a
    // hidden widget's node goes away.
    std::optional<accessible> find_text(std::string const& wanted) const {
        for (auto const& node : tree())
            if (node.name.find(wanted) != std::string::npos || node.text.find(wanted) != std::string::npos) return node;
        return std::nullopt;
    }
    std::optional<accessible> find_role(std::string const& role, std::string const& state = {}) const {
        for (auto const& node : tree())
            if (node.role == role && (state.empty() || node.has(state))) return node;
        return std::nullopt;
    }

    // Calls a method on the player's MPRIS object over the session bus ("org.mpris.MediaPlayer2.Player.Next",
    // arguments after it): gdbus's answer, or nothing when the call failed.
    std::optional<std::string> mpris_answer(std::string const& call) const {
        return desktop->run(
            "gdbus call --session --dest org.mpris.MediaPlayer2.tavolinquester --object-path /org/mpris/MediaPlayer2 "
            "--method " +
                call,
            10s);
    }
    std::string mpris(std::string const& call) const { return mpris_answer(call).value_or(""); }
    // A property of MPRIS's player as gdbus prints it ("(<'Playing'>,)\n"); empty when it failed.
    std::string mpris_get(std::string const& property) const {
        return mpris("org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player " + property);
    }

    void type(std::string const& text) const {
        desktop->run("xdotool type --delay 20 -- '" + text + "'");
    }
    void key(std::string const& keys) const { desktop->run("xdotool key --delay 50 " + keys); }
    void click(accessible const& node) const {
        desktop->run("xdotool mousemove " + std::to_string(node.x + node.width / 2) + " " +
                     std::to_string(node.y + node.height / 2) + " click 1");
    }

    // Starts the player again with SDL's disk audio driver: what the device plays goes to `played`,
    // as 32-bit floats in the format the clip has, at the pace it is heard.
    void restart_hearing(std::filesystem::path const& played) {
        player.stop();
        auto environment = desktop->environment();
        environment["SDL_AUDIODRIVER"] = "disk";
        environment["SDL_DISKAUDIOFILE"] = played.string();
        player = process{{E2E_PLAYER}, environment, desktop->folder() / "player-disk.log"};
        ASSERT_TRUE(eventually([&] { return window_id().has_value() && pane_showing(); }, 20s)) << "no window appeared";
        ASSERT_TRUE(eventually([&] { return ready_for_keys(); }, 20s)) << "the address box never took the focus";
    }

    // Chooses this file the way a user does: the pane's button, then the path typed into the chooser.
    void choose_file(std::filesystem::path const& file) const {
        auto button = find_text("Open file");
        ASSERT_TRUE(button);
        click(*button);
        enter_in_chooser(file);
    }
    // In a file chooser that is opening: the path typed into its location box, then Return.
    void enter_in_chooser(std::filesystem::path const& file) const {
        ASSERT_TRUE(eventually([&] { return chooser_showing(); })) << "no file chooser appeared";
        key("ctrl+l");
        ASSERT_TRUE(eventually([&] { return find_role("text", "focused").has_value(); }))
            << "the chooser's location box did not take the focus";
        type(file.string());
        // Return opens what the location box holds once all of the path landed there.
        ASSERT_TRUE(eventually([&] {
            auto focused = find_role("text", "focused");
            return focused && focused->text == file.string();
        })) << "the path did not land in the chooser's location box";
        key("Return");
    }

    // Drags what drag_source.py offers (files, or "--text" and a text) from a window of its own beside
    // the player's onto the picture, through GTK's own machinery (XDND), and drops it there, with
    // `held` (an xdotool key name) held down throughout when one is given. The source runs until
    // `source` is stopped; it logs to "drag-source.log".
    void drop_on_picture(std::vector<std::string> const& offer, process& source, std::string const& held = {}) {
        std::vector<std::string> command{"/usr/bin/python3", std::string{E2E_SOURCE_DIR} + "/drag_source.py"};
        command.insert(command.end(), offer.begin(), offer.end());
        source = desktop->start(command, "drag-source");
        std::optional<std::string> found;
        ASSERT_TRUE(eventually([&] {
            found = desktop->run("xdotool search --onlyvisible --name '^Drag source$'", 5s);
            return found && !found->empty();
        })) << "the drag source's window did not appear";
        std::string id = found->substr(0, found->find('\n'));
        // Beside the player's window, which sits at the screen's corner.
        desktop->run("xdotool windowmove --sync " + id + " 1060 300");
        auto area = media_area();
        ASSERT_TRUE(area);
        if (!held.empty()) desktop->run("xdotool keydown " + held);
        desktop->run(
            "xdotool mousemove --sync 1160 375 mousedown 1 mousemove --sync 1140 375 "
            "mousemove --sync 1000 360 mousemove --sync " +
            std::to_string(area->x + area->width / 2) + " " + std::to_string(area->y + area->height / 2) +
            " sleep 0.3 mousemove_relative --sync 5 5 sleep 0.3 mouseup 1");
        if (!held.empty()) desktop->run("xdotool keyup " + held);
    }

    // The media element's area, once it is on screen.
    std::optional<accessible> media_area() const {
        std::optional<accessible> media;
        bool shown = eventually([&] {
            media = find_text("Media");
            return media && media->width > 0 && media->height > 0;
        });
        return shown ? media : std::nullopt;
    }

    // The clocks on either side of the seek bar: the time played before it, the length after it.
    std::optional<accessible> clock_beside_seek_bar(int side) const {
        auto nodes = tree();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].name == "Seek" && i + side < nodes.size() && nodes[i + side].role == "label")
                return nodes[i + side];
        return std::nullopt;
    }
    // The seconds played as the bar shows them; -1 without a bar.
    int time_played() const {
        auto label = clock_beside_seek_bar(-1);
        return label ? seconds_of(label->text) : -1;
    }

    bool pane_showing() const { return find_text(audio_only).has_value(); }
    // Keys reach the player once its window is active with the address box focused: what is typed
    // before that is lost.
    bool ready_for_keys() const {
        auto focused = find_role("text", "focused");
        return focused && focused->text.empty();
    }
    bool chooser_showing() const { return find_text("GtkFileChooserWidget").has_value(); }
    bool dialog_showing() const { return find_role("dialog").has_value(); }

    std::unique_ptr<desktop_session> desktop;
    process player;
    // The pane's caption whose node says the pane shows, in the player's language.
    std::string audio_only = "Audio only";
};

// What the sound device played so far, as SDL's disk driver wrote it.
inline std::vector<float> samples_in(std::filesystem::path const& played) {
    std::ifstream in{played, std::ios::binary};
    std::vector<char> bytes{std::istreambuf_iterator<char>{in}, {}};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// How often the sound crosses zero in a second, over what the device played that is not silence: a
// tone of f Hz crosses 2f times.
inline double zero_crossings_per_second(std::vector<float> const& samples, int rate) {
    std::vector<float> heard;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(heard), [](float v) { return v != 0; });
    if (heard.size() < 2) return 0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < heard.size(); ++i) crossings += (heard[i - 1] < 0) != (heard[i] < 0);
    return static_cast<double>(crossings) * rate / static_cast<double>(heard.size());
}

// The texts of these the window's accessibility tree does not show, read once.
inline std::vector<std::string> absent_from(std::vector<accessible> const& nodes,
                                            std::vector<std::string> const& texts) {
    std::vector<std::string> missing;
    for (auto const& wanted : texts)
        if (std::none_of(nodes.begin(), nodes.end(), [&](auto const& node) {
                return node.name.find(wanted) != std::string::npos || node.text.find(wanted) != std::string::npos;
            }))
            missing.push_back(wanted);
    return missing;
}

// A screen pixel (RGB) as the test clips' plain colours: red, green, blue, white or black ('R', 'G',
// 'B', 'W', 'K'), else '?'.
inline char colour_of(std::uint8_t const* p) {
    auto high = [](int v) { return v > 190; };
    auto low = [](int v) { return v < 70; };
    if (high(p[0]) && low(p[1]) && low(p[2])) return 'R';
    if (low(p[0]) && high(p[1]) && low(p[2])) return 'G';
    if (low(p[0]) && low(p[1]) && high(p[2])) return 'B';
    if (high(p[0]) && high(p[1]) && high(p[2])) return 'W';
    if (p[0] < 20 && p[1] < 20 && p[2] < 20) return 'K';
    return '?';
}

// Whether two screenshots a moment apart show the same pixels in the rectangle.
inline bool still(desktop_session const& desktop, accessible const& area) {
    auto first = desktop.screenshot();
    std::this_thread::sleep_for(400ms);
    auto second = desktop.screenshot();
    return first.difference(second, area.x, area.y, area.width, area.height) == 0;
}

// Whether the rectangle shows moving pictures: two looks a moment apart differ, and they are
// pictures rather than black.
inline bool moving_pictures(desktop_session const& desktop, accessible const& area) {
    auto first = desktop.screenshot();
    std::this_thread::sleep_for(300ms);
    auto second = desktop.screenshot();
    return first.colours(area.x, area.y, area.width, area.height) > 20 &&
           first.difference(second, area.x, area.y, area.width, area.height) > 0.005;
}

// The window's size as the X server has it, "WIDTHxHEIGHT".
inline std::string window_size(desktop_session const& desktop, std::string const& id) {
    auto geometry = desktop.run("xdotool getwindowgeometry " + id, 5s);
    if (!geometry) return {};
    auto at = geometry->find("Geometry: ");
    if (at == std::string::npos) return {};
    auto size = geometry->substr(at + 10);
    return size.substr(0, size.find('\n'));
}

// What a screen reader finds in the seek bar's Value interface: its value, bounds and description,
// after setting the value when `set_to` is given.
struct seek_value {
    double now = -1, minimum = -1, maximum = -1;
    std::string description;
};

inline std::optional<seek_value> read_seek_value(desktop_session const& desktop, std::string const& set_to = "") {
    auto output = desktop.run("/usr/bin/python3 '" + std::string{E2E_SOURCE_DIR} +
                              "/accessible_tree.py' --value tavolinquester Seek " + set_to);
    if (!output) return std::nullopt;
    std::stringstream in{*output};
    seek_value value;
    std::string now, minimum, maximum;
    if (!std::getline(in, now, '\t') || !std::getline(in, minimum, '\t') || !std::getline(in, maximum, '\t'))
        return std::nullopt;
    std::getline(in, value.description);
    try {
        value.now = std::stod(now);
        value.minimum = std::stod(minimum);
        value.maximum = std::stod(maximum);
    } catch (std::exception const&) {
        return std::nullopt;
    }
    return value;
}

class PlayingClip : public PlayerWindow {
protected:
    // The clip it plays.
    virtual std::filesystem::path const& playing() const { return long_clip(); }

    void SetUp() override {
        PlayerWindow::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(playing().empty()) << "ffmpeg could not make the clip";
        type(playing().string());
        key("Return");
        ASSERT_TRUE(eventually([&] { return !pane_showing(); })) << "the pane stayed open";
        ASSERT_TRUE(eventually([&] {
            auto found = find_text("Media");
            if (found && found->width > 0 && found->height > 0 && found->has("focused")) media = *found;
            return media.width > 0;
        })) << "the media area did not take the focus once the clip played";
        ASSERT_TRUE(eventually([&] { return !still(*desktop, media); })) << "the clip's pictures did not move";
    }
    accessible media;
};

}  // namespace e2e
