#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/media/picture_queue.h"

namespace platform::desktop {

struct cairo_surface_release {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
using cairo_surface_ptr = std::unique_ptr<cairo_surface_t, cairo_surface_release>;

// How the area showed its subtitles, for drawing them again onto a picture of another size.
struct subtitle_look {
    std::string font;  // the toolkit's font, as Pango names it ("Cantarell 11"); its size is not used
    // The picture's height on screen, in the area's pixels: the outline, fixed in pixels there, is
    // scaled with the picture. 0: as if shown at its own size.
    double shown_height = 0;
};

// The BGRA picture (any thread) as an image, with `standing` drawn on it as the area lays them out
// over a picture (text at a share of its height, placed as each asks, bitmaps scaled from their
// canvas), scaled to its size. Null when the picture's bytes cannot be read.
cairo_surface_ptr screenshot_picture(media::timed_sample const& picture,
                                     std::vector<media::timed_sample> const& standing, subtitle_look const& look);

}  // namespace platform::desktop
