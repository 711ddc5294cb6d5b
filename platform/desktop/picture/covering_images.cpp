#include "platform/desktop/picture/covering_images.h"

#include <algorithm>
#include <cmath>

namespace platform::desktop {

// A widget's mirror and the image last drawn from it. The paintable shows the widget's render node
// from GTK's last paint, and says when a paint replaced it.
namespace {

// The size of a widget's image: its bounds, which take in its margins as the placement's do, so that
// the image's top-left corner is the corner the placement gives.
bool image_size(GtkWidget* widget, int& width, int& height) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget, widget, &bounds)) return false;
    width = static_cast<int>(std::ceil(bounds.size.width));
    height = static_cast<int>(std::ceil(bounds.size.height));
    return width > 0 && height > 0;
}

}  // namespace

struct covering_images::mirror {
    GtkWidget* widget = nullptr;  // not held: the paintable lets go of it when it goes
    gobject_ptr<GdkPaintable> paintable;
    signal_connection changed, resized;
    bool fresh = false;
    std::vector<std::uint8_t> pixels;
    overlay_image image;

    bool alive() const { return gtk_widget_paintable_get_widget(GTK_WIDGET_PAINTABLE(paintable.get())) == widget; }
    void on_changed() { fresh = false; }

    void draw() {
        int width = 0, height = 0;
        GtkNative* native = gtk_widget_get_native(widget);
        GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
        if (!image_size(widget, width, height) || !renderer) return;
        pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable.get(), GDK_SNAPSHOT(snapshot), width, height);
        if (GskRenderNode* node = gtk_snapshot_free_to_node(snapshot)) {
            graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
            GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
            gsk_render_node_unref(node);
            if (!texture) return;
            // Downloaded as cairo's ARGB32: premultiplied BGRA bytes on a little-endian machine.
            gdk_texture_download(texture, pixels.data(), static_cast<std::size_t>(width) * 4);
            g_object_unref(texture);
        }
        image = {pixels.data(), width * 4, width, height};
        fresh = true;
    }
};

covering_images::covering_images() = default;
covering_images::~covering_images() = default;

overlay_image const* covering_images::of(GtkWidget* widget) {
    // See-through, it is blended by GTK with whatever else lies under it.
    if (gtk_widget_get_opacity(widget) < 1.0) return nullptr;
    auto found = std::find_if(mirrors_.begin(), mirrors_.end(),
                              [widget](auto const& mirror) { return mirror->widget == widget && mirror->alive(); });
    mirror* mirrored = found != mirrors_.end() ? found->get() : nullptr;
    if (!mirrored) {
        auto made = std::make_unique<mirror>();
        made->widget = widget;
        made->paintable = gobject_ptr<GdkPaintable>::adopt(gtk_widget_paintable_new(widget));
        made->changed = connect<&mirror::on_changed>(made->paintable.get(), "invalidate-contents", made.get());
        made->resized = connect<&mirror::on_changed>(made->paintable.get(), "invalidate-size", made.get());
        mirrored = made.get();
        mirrors_.push_back(std::move(made));
    }
    int width = 0, height = 0;
    if (mirrored->fresh && image_size(widget, width, height) && mirrored->image.width == width &&
        mirrored->image.height == height)
        return &mirrored->image;
    mirrored->fresh = false;
    if (!waiting_) {
        if (GdkFrameClock* clock = gtk_widget_get_frame_clock(widget)) {
            waiting_ = true;
            afterPaint_ = connect<&covering_images::on_after_paint>(clock, "after-paint", this);
            gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
        }
    }
    return nullptr;
}

void covering_images::on_after_paint() {
    afterPaint_.disconnect();
    waiting_ = false;
    refresh();
}

void covering_images::refresh() {
    std::erase_if(mirrors_, [](auto const& mirror) { return !mirror->alive(); });
    for (auto& mirror : mirrors_)
        if (!mirror->fresh && gtk_widget_get_mapped(mirror->widget)) mirror->draw();
}

void blend_over(std::uint8_t* picture, int stride, int width, int height, overlay_image const& over, int x, int y,
                cairo_rectangle_int_t const& within) {
    int left = std::max({0, x, within.x}), top = std::max({0, y, within.y});
    int right = std::min({width, x + over.width, within.x + within.width});
    int bottom = std::min({height, y + over.height, within.y + within.height});
    for (int row = top; row < bottom; ++row) {
        std::uint8_t* to = picture + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(left) * 4;
        std::uint8_t const* from =
            over.data + static_cast<std::size_t>(row - y) * over.stride + static_cast<std::size_t>(left - x) * 4;
        for (int column = left; column < right; ++column, to += 4, from += 4) {
            unsigned alpha = from[3];
            if (alpha == 0) continue;
            // Premultiplied "over" onto an opaque picture, rounded as cairo rounds: t / 255 exactly.
            unsigned keep = 255 - alpha;
            for (int channel = 0; channel < 3; ++channel) {
                unsigned t = to[channel] * keep + 128;
                to[channel] = static_cast<std::uint8_t>(from[channel] + ((t + (t >> 8)) >> 8));
            }
        }
    }
}

}  // namespace platform::desktop
