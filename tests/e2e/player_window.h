#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "desktop_session.h"

namespace e2e {

// One node of the window's accessibility tree.
struct accessible {
    int depth = 0;
    std::string role, name, text, states;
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
        nodes.push_back(node);
    }
    return nodes;
}

// The player running on a desktop of its own, and what a user does with it.
class PlayerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_unique<desktop_session>();
        player = desktop->start({E2E_PLAYER}, "player");
        ASSERT_TRUE(eventually([&] { return window_id().has_value(); }, 20s)) << "no window appeared";
        ASSERT_TRUE(eventually([&] { return pane_showing(); }, 20s)) << "the window's accessible tree never showed the pane";
    }
    void TearDown() override {
        player.stop();
        desktop.reset();
    }

    std::optional<std::string> window_id() const {
        auto found = desktop->run("xdotool search --onlyvisible --name '^Tavolinquester$'", 5s);
        if (!found || found->empty()) return std::nullopt;
        return found->substr(0, found->find('\n'));
    }
    std::size_t window_count() const {
        auto found = desktop->run("xdotool search --onlyvisible --name '^Tavolinquester$'", 5s);
        if (!found) return 0;
        return static_cast<std::size_t>(std::count(found->begin(), found->end(), '\n'));
    }

    std::vector<accessible> tree() const { return parse_tree(desktop->accessible_tree("tavolinquester")); }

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

    void type(std::string const& text) const {
        desktop->run("xdotool type --delay 20 -- '" + text + "'");
    }
    void key(std::string const& keys) const { desktop->run("xdotool key --delay 50 " + keys); }
    void click(accessible const& node) const {
        desktop->run("xdotool mousemove " + std::to_string(node.x + node.width / 2) + " " +
                     std::to_string(node.y + node.height / 2) + " click 1");
    }

    bool pane_showing() const { return find_text("Audio only").has_value(); }
    bool chooser_showing() const { return find_text("GtkFileChooserWidget").has_value(); }
    bool dialog_showing() const { return find_role("dialog").has_value(); }

    std::unique_ptr<desktop_session> desktop;
    process player;
};

}  // namespace e2e
