#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

namespace platform::desktop {

// Where a picture drawn by a widget lies on the widget's window surface, and what of it GTK draws
// over: what a caller that puts the picture on the surface itself may write, and what it must leave.
struct picture_placement {
    // A widget drawn over the picture, and the device pixel of the surface its top-left corner lies on.
    struct cover {
        GtkWidget* widget;
        int x, y;
    };

    int x = 0, y = 0;                      // the picture's top-left corner, in the surface's device pixels
    std::vector<graphene_rect_t> covered;  // parts under widgets drawn later, in the widget's coordinates
    std::vector<cover> covering;           // the widgets drawn over them, as they are drawn
    cairo_region_t* visible = nullptr;     // owned: the rest, in the surface's device pixels
    cairo_region_t* shown = nullptr;       // owned: visible and covered parts together

    picture_placement() = default;
    picture_placement(picture_placement&& other) noexcept;
    picture_placement& operator=(picture_placement&&) = delete;
    ~picture_placement();
};

// The placement of the picture at `bounds` (the widget's coordinates, `scale` device pixels to one),
// or none where GTK must draw it all: the widget not shown, drawn see-through or with its focus ring
// over the picture, or outside any surface.
std::optional<picture_placement> place_picture(GtkWidget* widget, graphene_rect_t const& bounds, int scale);

}  // namespace platform::desktop
