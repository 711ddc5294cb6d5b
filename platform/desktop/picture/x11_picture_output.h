#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <span>

#include "platform/desktop/picture/covering_images.h"

namespace platform::desktop {

// Puts pictures straight into a window's X11 surface through shared memory, the way a video player
// without a toolkit shows its frames: one copy into the segment and one in the X server. GTK's cairo
// renderer would instead draw each frame into a fresh surface of its own, composite the picture
// into it twice and upload the result, several times the work for every frame of a moving picture.
//
// Only what the caller names is written; what lies over the picture stays GTK's to draw.
class x11_picture_output {
public:
    // An output to the window `widget` lies in, or null where it cannot be had: not an X11 display,
    // no shared-memory extension, a visual whose pixels are not 32-bit BGRA, a widget not realized.
    static std::unique_ptr<x11_picture_output> for_widget(GtkWidget* widget);

    x11_picture_output(x11_picture_output const&) = delete;
    x11_picture_output& operator=(x11_picture_output const&) = delete;
    ~x11_picture_output();

    // Whether this output still goes to the surface `widget` lies in.
    bool serves(GtkWidget* widget) const noexcept;

    // An image drawn over the picture, with its top-left corner at (x, y) of the surface.
    struct overlay {
        overlay_image image;
        int x, y;
    };

    // Puts the picture (BGRA rows of `stride` bytes) with its top-left corner at (x, y) of the
    // surface, in its device pixels, writing only inside `region` (in the same pixels), with the
    // overlays drawn over it in their order. False when it could not, and nothing was written.
    bool put(std::uint8_t const* data, int width, int height, int stride, int x, int y, cairo_region_t const* region,
             std::span<overlay const> overlays = {});

private:
    struct connection;
    explicit x11_picture_output(std::unique_ptr<connection> connection) noexcept;
    std::unique_ptr<connection> connection_;
};

}  // namespace platform::desktop
