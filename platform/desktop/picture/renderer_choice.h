#pragma once

#include <optional>
#include <string>

// How GTK draws the window, settled before GTK starts. GTK prefers its GL renderer; on a machine with no
// graphics device that GL is Mesa's software rasteriser, which costs about twice the CPU of GTK's cairo
// renderer for moving pictures and brings LLVM into the process (about 50 MiB). There, unless the user
// chose a renderer, the player draws with cairo and keeps GDK off GL altogether; so it does wherever
// cairo draws.
namespace platform::desktop {

struct renderer_choice {
    std::optional<std::string> gskRenderer;  // a value for GSK_RENDERER, when one is to be set
    std::optional<std::string> gdkDebug;     // a value for GDK_DEBUG, when it is to change
};

// `renderer`: GSK_RENDERER as the user set it, if at all; `gdkDebug`: GDK_DEBUG likewise;
// `graphicsDevice`: whether the machine has a device to render with.
renderer_choice choose_renderer(char const* renderer, char const* gdkDebug, bool graphicsDevice);

// Looks at the environment and the machine (/dev/dri) and sets the variables chosen.
void apply_renderer_choice();

}  // namespace platform::desktop
