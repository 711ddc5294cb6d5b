#pragma once

#include <X11/Xlib.h>

namespace platform::desktop {

// Whether pixels of this visual are our pictures' BGRA bytes: a 0xRRGGBB pixel in a little-endian
// 32-bit word, which the picture output puts as they are.
inline bool holds_bgra_pixels(Visual const* visual, int depth) noexcept {
    return visual && visual->c_class == TrueColor && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
           visual->blue_mask == 0xff && (depth == 24 || depth == 32);
}

}  // namespace platform::desktop
