// The X shared-memory extension, kept for the pictures.
//
// This overrides libXext's XShmQueryExtension for the whole process: every library in it that asks
// gets this answer. TAVOLINQUESTER_TOOLKIT_SHM=1 turns the override off, and every question goes to
// libXext, so GTK and cairo use shared memory again.
//
// On a screen whose pixels are BGRA words the pictures are put into the window through a segment of
// the player's own (x11_picture_output), and GTK's cairo renderer only ever draws the controls and
// the strips of picture under them when those change: a few kilobytes at a time. cairo-xlib still
// sends every such image through a shared-memory pool of its own, 32 MB reserved, of which the
// scattered uploads keep megabytes touched for as long as the window lives. Sent through the
// connection instead, they cost the server no measurable work. So this program's own
// XShmQueryExtension, which the dynamic linker finds before libXext's, tells whoever asks that the
// extension is missing on such a screen; the picture output asks with XShmQueryVersion and is not
// misled. On any other screen GTK draws the pictures itself, and the question goes to libXext.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/desktop/picture/bgra_visual.h"

namespace {

using query_function = Bool (*)(Display*);

query_function libxext_query() {
    static auto const found = reinterpret_cast<query_function>(dlsym(RTLD_NEXT, "XShmQueryExtension"));
    return found;
}

// Whether the user asked for the toolkit to have shared memory as libXext would give it.
bool toolkit_may_share() {
    static bool const may = [] {
        char const* value = std::getenv("TAVOLINQUESTER_TOOLKIT_SHM");
        return value && std::strcmp(value, "1") == 0;
    }();
    return may;
}

// Whether the picture output puts the pictures on the display's screen.
bool pictures_are_put(Display* display) {
    int screen = DefaultScreen(display);
    return platform::desktop::holds_bgra_pixels(DefaultVisual(display, screen), DefaultDepth(display, screen));
}

}  // namespace

extern "C" Bool XShmQueryExtension(Display* display) {
    if (display && !toolkit_may_share() && pictures_are_put(display)) return False;
    query_function real = libxext_query();
    return real ? real(display) : False;
}
