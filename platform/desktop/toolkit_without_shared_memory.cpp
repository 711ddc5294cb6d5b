// The X shared-memory extension, kept for the pictures.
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

namespace {

using query_function = Bool (*)(Display*);

query_function libxext_query() {
    static auto const found = reinterpret_cast<query_function>(dlsym(RTLD_NEXT, "XShmQueryExtension"));
    return found;
}

// Whether the picture output can put pictures on the display's screen: 32-bit words of 0xRRGGBB.
bool pictures_are_put(Display* display) {
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    int depth = DefaultDepth(display, DefaultScreen(display));
    return visual && visual->c_class == TrueColor && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
           visual->blue_mask == 0xff && (depth == 24 || depth == 32);
}

}  // namespace

extern "C" Bool XShmQueryExtension(Display* display) {
    if (display && pictures_are_put(display)) return False;
    query_function real = libxext_query();
    return real ? real(display) : False;
}
