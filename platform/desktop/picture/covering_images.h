#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

// A premultiplied BGRA image, rows `stride` bytes apart.
struct overlay_image {
    std::uint8_t const* data = nullptr;
    int stride = 0, width = 0, height = 0;
};

// What GTK draws over a picture (the bar, subtitles, notices), kept as images the picture can be put
// on screen with. Then GTK has nothing to draw for a new picture, only when one of them changes: a
// GtkWidgetPaintable mirrors each widget and says when it changed, and its image is drawn again once
// GTK has painted the window.
class covering_images {
public:
    covering_images();
    covering_images(covering_images const&) = delete;
    covering_images& operator=(covering_images const&) = delete;
    ~covering_images();

    // `widget` as GTK draws it now, at one device pixel to a logical one, or null when it changed
    // since its image was drawn or cannot be drawn apart (see-through, turned): it is drawn again
    // after GTK's next paint of the window, and GTK draws that part meanwhile.
    overlay_image const* of(GtkWidget* widget);

private:
    struct mirror;
    void on_after_paint();
    void refresh();

    std::vector<std::unique_ptr<mirror>> mirrors_;
    signal_connection afterPaint_;  // while a mirror waits to be drawn again
    bool waiting_ = false;
};

// Draws `over` onto the opaque BGRA picture `picture` (rows `stride` bytes apart) with its top-left
// corner at (x, y) of the picture, within the picture's `width`×`height` and the rectangle `within`
// (in the picture's pixels).
void blend_over(std::uint8_t* picture, int stride, int width, int height, overlay_image const& over, int x, int y,
                cairo_rectangle_int_t const& within);

}  // namespace platform::desktop
