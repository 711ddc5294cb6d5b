/*
 * Works out where a widget's picture falls on its window surface and which device pixels of it no
 * other widget covers. The walk goes from the widget up to the window, narrowing the visible
 * region by clipping ancestors and collecting the widgets drawn later. Those are subtracted at the
 * end, after a copy that still includes them has been kept. A placement owns its two cairo
 * regions, so it can be moved but not copied.
 */
#include "platform/desktop/picture/picture_placement.h"

#include <cmath>
#include <utility>

namespace platform::desktop {

// The regions are taken over and nulled in the source, so that its destructor does not free them a
// second time.
picture_placement::picture_placement(picture_placement&& other) noexcept
    : x{other.x},
      y{other.y},
      covered{std::move(other.covered)},
      covering{std::move(other.covering)},
      visible{std::exchange(other.visible, nullptr)},
      shown{std::exchange(other.shown, nullptr)} {}

picture_placement::~picture_placement() {
    if (visible) cairo_region_destroy(visible);
    if (shown) cairo_region_destroy(shown);
}

namespace {

// The device pixels a rectangle of the widget's covers, given where the widget's origin lies.
cairo_rectangle_int_t device_rect(graphene_rect_t const& rect, double originX, double originY, int scale) {
    // Rounded outwards, so a pixel touched in part counts as covered: from 10.25 with a width of
    // 20 at scale 2, the edges 20.5 and 60.5 become 20 and 61, which is 41 pixels.
    int left = static_cast<int>(std::floor((originX + rect.origin.x) * scale));
    int top = static_cast<int>(std::floor((originY + rect.origin.y) * scale));
    int right = static_cast<int>(std::ceil((originX + rect.origin.x + rect.size.width) * scale));
    int bottom = static_cast<int>(std::ceil((originY + rect.origin.y + rect.size.height) * scale));
    return {left, top, right - left, bottom - top};
}

}  // namespace

std::optional<picture_placement> place_picture(GtkWidget* widget, graphene_rect_t const& bounds, int scale) {
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !gtk_widget_get_mapped(widget) || gtk_widget_has_visible_focus(widget)) return std::nullopt;
    GtkWidget* top = GTK_WIDGET(native);

    graphene_point_t origin;
    graphene_point_t zero = GRAPHENE_POINT_INIT(0, 0);
    if (!gtk_widget_compute_point(widget, top, &zero, &origin)) return std::nullopt;
    double shiftX = 0, shiftY = 0;
    // The window's widget need not start at the surface's corner, as client-side shadows can lie
    // around it; the shift leads from the widget's coordinates to the surface's.
    gtk_native_get_surface_transform(native, &shiftX, &shiftY);
    double originX = origin.x + shiftX, originY = origin.y + shiftY;

    picture_placement placement;
    cairo_rectangle_int_t picture = device_rect(bounds, originX, originY, scale);
    placement.x = picture.x;
    placement.y = picture.y;
    placement.visible = cairo_region_create_rectangle(&picture);
    cairo_rectangle_int_t whole{0, 0, gdk_surface_get_width(surface) * scale, gdk_surface_get_height(surface) * scale};
    cairo_region_intersect_rectangle(placement.visible, &whole);

    // Up to the window: ancestors that clip, and whatever is drawn after the widget or an ancestor.
    std::vector<cairo_rectangle_int_t> hidden;
    for (GtkWidget* level = widget; level && level != top; level = gtk_widget_get_parent(level)) {
        // See-through, the picture is blended with what lies under it: GTK's to draw.
        if (gtk_widget_get_opacity(level) < 1.0) return std::nullopt;
        graphene_rect_t area;
        if (level != widget && gtk_widget_get_overflow(level) == GTK_OVERFLOW_HIDDEN &&
            gtk_widget_compute_bounds(level, widget, &area)) {
            cairo_rectangle_int_t clip = device_rect(area, originX, originY, scale);
            cairo_region_intersect_rectangle(placement.visible, &clip);
        }
        for (GtkWidget* later = gtk_widget_get_next_sibling(level); later; later = gtk_widget_get_next_sibling(later)) {
            // A popover is a surface of its own, which the X server keeps apart.
            if (!gtk_widget_get_mapped(later) || gtk_widget_get_native(later) != native) continue;
            graphene_rect_t over, part;
            if (!gtk_widget_compute_bounds(later, widget, &over) || !graphene_rect_intersection(&over, &bounds, &part))
                continue;
            placement.covered.push_back(part);
            cairo_rectangle_int_t whole_cover = device_rect(over, originX, originY, scale);
            // The corner of the whole cover, not of the overlap, because the cover's image starts
            // there; it may lie outside the picture.
            placement.covering.push_back({later, whole_cover.x, whole_cover.y});
            hidden.push_back(device_rect(part, originX, originY, scale));
        }
    }
    // Copied once the ancestors have clipped and before the covers are taken out: visible is then
    // this region less the hidden parts.
    placement.shown = cairo_region_copy(placement.visible);
    for (auto const& part : hidden) cairo_region_subtract_rectangle(placement.visible, &part);
    return placement;
}

}  // namespace platform::desktop
