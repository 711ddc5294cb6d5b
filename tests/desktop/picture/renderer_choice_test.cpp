/*
 * Checks which renderer and debug flags are chosen from the two settings and whether there is a
 * graphics device, one table row for each combination.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/desktop/picture/renderer_choice.h"

namespace {

using namespace platform;

TEST(DesktopRenderer, WithoutAGraphicsDeviceCairoDrawsAndGlStaysOff) {
    struct decided {
        char const* renderer;
        char const* debug;
        bool device;
        std::optional<std::string> gsk, gdk;
    };
    // The last two rows have cairo chosen already, so gsk stays empty. GL is still switched off
    // there, even with a device present, unless the debug flags already say so.
    for (auto const& c : {
             decided{nullptr, nullptr, false, "cairo", "gl-disable"},
             decided{"", "", false, "cairo", "gl-disable"},
             decided{nullptr, "misc", false, "cairo", "misc,gl-disable"},
             decided{nullptr, "gl-disable", false, "cairo", std::nullopt},  // already off
             decided{"gl", nullptr, false, std::nullopt, std::nullopt},     // the user's choice stands
             decided{nullptr, nullptr, true, std::nullopt, std::nullopt},   // a GPU: GTK decides
             decided{"cairo", nullptr, true, std::nullopt, "gl-disable"},   // cairo, chosen: no GL
             decided{"cairo", "gl-disable", false, std::nullopt, std::nullopt},
         }) {
        auto choice = desktop::choose_renderer(c.renderer, c.debug, c.device);
        // Both results are checked for each row, since either can be empty without the other.
        EXPECT_EQ(choice.gskRenderer, c.gsk) << (c.renderer ? c.renderer : "(unset)") << " " << c.device;
        EXPECT_EQ(choice.gdkDebug, c.gdk) << (c.debug ? c.debug : "(unset)") << " " << c.device;
    }
}

}  // namespace
