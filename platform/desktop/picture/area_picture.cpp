#include "platform/desktop/picture/area_picture.h"

#include <cmath>

#include "platform/desktop/picture/picture_placement.h"
#include "platform/desktop/picture/video_paintable.h"

namespace platform::desktop {

namespace {

constexpr int minimum_width = 320;
constexpr int minimum_height = 180;

// The theme rings a focused button but not a picture: the area shows a ring of its own, inside its
// edge (the bar and the window's edge would hide one outside it), once the keyboard moved the focus.
void ring_when_focused(GtkWidget* widget) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        "picture.media-area:focus-visible { outline: 3px solid "
                                        "@theme_selected_bg_color; outline-offset: -3px; }",
                                        -1);
        gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return css;
    }();
    (void)provider;
    gtk_widget_add_css_class(widget, "media-area");
}

}  // namespace

area_picture::area_picture()
    : paintable_{gobject_ptr<GdkPaintable>::adopt(video_paintable_new())}, widget_{gtk_picture_new()} {
    // The paintable has no size of its own: the picture takes the area it is given and draws it whole.
    gtk_picture_set_paintable(GTK_PICTURE(widget_), paintable_.get());
    gtk_picture_set_can_shrink(GTK_PICTURE(widget_), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(widget_), GTK_CONTENT_FIT_FILL);
    gtk_widget_set_size_request(widget_, minimum_width, minimum_height);
    gtk_widget_set_hexpand(widget_, TRUE);
    gtk_widget_set_vexpand(widget_, TRUE);
    ring_when_focused(widget_);
}

GskRenderer* area_picture::renderer() const {
    GtkNative* native = gtk_widget_get_native(widget_);
    return native ? gtk_native_get_renderer(native) : nullptr;
}

// The cairo renderer draws cairo nodes over our bytes cheapest; GL renderers take textures.
bool area_picture::textures() const {
    GskRenderer* drawing = renderer();
    return drawing && !GSK_IS_CAIRO_RENDERER(drawing);
}

void area_picture::show(screen_picture const& picture) {
    int scale = gtk_widget_get_scale_factor(widget_);
    if (!put(picture, scale)) video_paintable_show(paintable_.get(), picture, scale, textures());
}

void area_picture::fill(bool on) {
    fill_ = on;
    video_paintable_fill(paintable_.get(), on);
}

bool area_picture::put(screen_picture const& picture, int scale) {
    GskRenderer* drawing = renderer();
    std::uint8_t const* data = picture.bytes();
    if (!data || !drawing || !GSK_IS_CAIRO_RENDERER(drawing)) return false;
    auto const& info = picture.info;
    double width = gtk_widget_get_width(widget_), height = gtk_widget_get_height(widget_);
    graphene_rect_t bounds = picture_bounds(width, height, info.width, info.height, scale, fill_);
    // Only a picture shown 1:1 can be put as it is.
    if (std::lround(bounds.size.width * scale) != info.width || std::lround(bounds.size.height * scale) != info.height)
        return false;
    // Of a picture filling the area, the part inside it: its rows start further in, with the same
    // stride, so the part goes out without a copy.
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    graphene_rect_t shown;
    if (!graphene_rect_intersection(&bounds, &area, &shown)) return false;
    int left = static_cast<int>(std::lround((shown.origin.x - bounds.origin.x) * scale));
    int top = static_cast<int>(std::lround((shown.origin.y - bounds.origin.y) * scale));
    int shownWidth = std::min(info.width - left, static_cast<int>(std::lround(shown.size.width * scale)));
    int shownHeight = std::min(info.height - top, static_cast<int>(std::lround(shown.size.height * scale)));
    if (left < 0 || top < 0 || shownWidth <= 0 || shownHeight <= 0) return false;
    data += static_cast<std::size_t>(top) * static_cast<std::size_t>(info.stride) + static_cast<std::size_t>(left) * 4;
    auto placement = place_picture(widget_, shown, scale);
    if (!placement) return false;
    if (!output_ || !output_->serves(widget_)) {
        GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget_));
        if (refused_.get() == surface) return false;
        output_ = x11_picture_output::for_widget(widget_);
        if (!output_) {
            refused_ = gobject_ptr<GdkSurface>::retain(surface);
            return false;
        }
    }
    // What lies over the picture goes with it while its images are as GTK last drew them (at one
    // device pixel to a logical one); GTK then has nothing to draw for this picture. Otherwise GTK
    // draws those parts over it.
    std::vector<x11_picture_output::overlay> overlays;
    bool carried = scale == 1;
    if (carried)
        for (auto const& cover : placement->covering) {
            overlay_image const* image = covering_.of(cover.widget);  // asks for every stale one at once
            if (image) overlays.push_back({*image, cover.x, cover.y});
            carried = carried && image;
        }
    if (!carried) overlays.clear();
    if (!output_->put(data, shownWidth, shownHeight, info.stride, placement->x, placement->y,
                      carried ? placement->shown : placement->visible, overlays))
        return false;
    if (carried) placement->covered.clear();
    video_paintable_show_put(paintable_.get(), picture, scale, std::move(placement->covered));
    return true;
}

}  // namespace platform::desktop
