// The visual the player's windows get on an X server without a compositing manager.
//
// There, a window of depth 32 on a screen of depth 24 is composited into the screen by the X server
// itself, every part that changes, every time: for a moving picture that was most of the server's
// work (pixman blending each picture into the screen). Nothing can show through a window without a
// compositing manager anyway. GTK 4.8 takes the depth-32 visual whenever the server has one and has
// no setting for it: it asks libX11 for it with XGetVisualInfo. This program's own XGetVisualInfo,
// which the dynamic linker finds before libX11's, answers that question with no visual while no
// compositing manager runs, and GTK takes the screen's own visual. Every other question, and that
// one with a compositing manager running, goes to libX11 as asked.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using visual_info_function = XVisualInfo* (*)(Display*, long, XVisualInfo*, int*);

visual_info_function libx11_visual_info() {
    static auto const found = reinterpret_cast<visual_info_function>(dlsym(RTLD_NEXT, "XGetVisualInfo"));
    return found;
}

// Whether the user asked for the visuals as libX11 gives them.
bool override_off() {
    static bool const off = [] {
        char const* value = std::getenv("TAVOLINQUESTER_OPAQUE_VISUAL");
        return value && std::strcmp(value, "0") == 0;
    }();
    return off;
}

// Whether a compositing manager runs on the screen: it owns the screen's _NET_WM_CM_Sn selection.
bool composited(Display* display, int screen) {
    std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    Atom selection = XInternAtom(display, name.c_str(), False);
    return selection != None && XGetSelectionOwner(display, selection) != None;
}

}  // namespace

extern "C" XVisualInfo* XGetVisualInfo(Display* display, long mask, XVisualInfo* wanted, int* count) {
    visual_info_function real = libx11_visual_info();
    if (!real) {
        if (count) *count = 0;
        return nullptr;
    }
    bool see_through = !override_off() && display && wanted && (mask & VisualDepthMask) && wanted->depth == 32;
    if (see_through) {
        int screen = (mask & VisualScreenMask) ? wanted->screen : DefaultScreen(display);
        if (!composited(display, screen)) {
            if (count) *count = 0;
            return nullptr;
        }
    }
    return real(display, mask, wanted, count);
}
