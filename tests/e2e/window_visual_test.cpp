#include "player_window.h"

#include <X11/Xlib.h>

#include <string>

namespace e2e {
namespace {

// The window's depth as the X server has it; 0 when it cannot be read.
int window_depth(desktop_session const& desktop, std::string const& id) {
    auto info = desktop.run("xwininfo -id " + id, 5s);
    if (!info) return 0;
    auto at = info->find("Depth: ");
    return at == std::string::npos ? 0 : std::atoi(info->c_str() + at + 7);
}

std::optional<std::string> player_window(desktop_session const& desktop) {
    auto found = desktop.run("xdotool search --onlyvisible --name 'Tavolinquester$'", 5s);
    if (!found || found->empty()) return std::nullopt;
    return found->substr(0, found->find('\n'));
}

// Without a compositing manager nothing can show through a window, and the X server would blend a
// window of depth 32 into the screen itself at every change: the player's window has the screen's
// own depth.
TEST_F(PlayerWindow, WithoutACompositingManagerTheWindowHasTheScreensDepth) {
    auto id = window_id();
    ASSERT_TRUE(id);
    EXPECT_EQ(window_depth(*desktop, *id), 24);
}

// TAVOLINQUESTER_OPAQUE_VISUAL=0 leaves the visuals to libX11: GTK takes the depth-32 one the
// server offers, compositing manager or not.
class PlayerWindowWithLibX11Visuals : public PlayerWindow {
protected:
    std::map<std::string, std::string> player_environment() const override {
        return {{"TAVOLINQUESTER_OPAQUE_VISUAL", "0"}};
    }
};

TEST_F(PlayerWindowWithLibX11Visuals, WithoutACompositingManagerTheWindowHasAnAlphaChannel) {
    auto id = window_id();
    ASSERT_TRUE(id);
    EXPECT_EQ(window_depth(*desktop, *id), 32);
}

// With one, the window has the depth-32 visual GTK asks for, and GTK may draw it see-through.
TEST(PlayerWindowComposited, WithACompositingManagerTheWindowHasAnAlphaChannel) {
    desktop_session desktop;
    process compositor = desktop.start({"xcompmgr"}, "xcompmgr");
    Display* x = XOpenDisplay(desktop.display().c_str());
    ASSERT_NE(x, nullptr);
    Atom selection = XInternAtom(x, "_NET_WM_CM_S0", False);
    EXPECT_TRUE(eventually([&] { return XGetSelectionOwner(x, selection) != None; }))
        << "xcompmgr did not take the screen";
    XCloseDisplay(x);
    process player = desktop.start({E2E_PLAYER}, "player");
    std::optional<std::string> id;
    ASSERT_TRUE(eventually([&] { return (id = player_window(desktop)).has_value(); }, 20s)) << "no window appeared";
    EXPECT_EQ(window_depth(desktop, *id), 32);
    player.stop();
    compositor.stop();
}

}  // namespace
}  // namespace e2e
