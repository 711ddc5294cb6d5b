#include "platform/desktop/picture/renderer_choice.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform::desktop {

namespace {

// A render node is what a GPU driver offers for drawing without a display of its own.
bool has_render_node() {
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator{"/dev/dri", error})
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

}  // namespace

renderer_choice choose_renderer(char const* renderer, char const* gdkDebug, bool graphicsDevice) {
    // Cairo, whoever chose it, draws without GL: GDK need not set GL up, nor take its visual from it.
    bool cairo = renderer && std::string_view{renderer} == "cairo";
    if (((renderer && *renderer) || graphicsDevice) && !cairo) return {};
    renderer_choice choice;
    if (!cairo) choice.gskRenderer = "cairo";
    std::string_view debug = gdkDebug ? gdkDebug : "";
    if (debug.find("gl-disable") == std::string_view::npos)
        choice.gdkDebug = debug.empty() ? std::string{"gl-disable"} : std::string{debug} + ",gl-disable";
    return choice;
}

void apply_renderer_choice() {
    auto choice = choose_renderer(std::getenv("GSK_RENDERER"), std::getenv("GDK_DEBUG"), has_render_node());
    if (choice.gskRenderer) ::setenv("GSK_RENDERER", choice.gskRenderer->c_str(), 1);
    if (choice.gdkDebug) ::setenv("GDK_DEBUG", choice.gdkDebug->c_str(), 1);
}

}  // namespace platform::desktop
