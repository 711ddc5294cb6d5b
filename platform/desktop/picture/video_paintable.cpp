#include "platform/desktop/picture/video_paintable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::desktop {

namespace {

// The picture reaches render nodes as a raster source over the sample's bytes, which the nodes'
// recordings keep (as copies of the pattern, each holding this). A surface pattern would not do: the
// recording keeps a copy-on-write snapshot of a surface painted into it, and cairo copies the whole
// picture when that surface goes, a picture's worth of bytes on the UI thread for every frame drawn.
//
// The bytes are read when a node is drawn, not when it is made: a new picture of the same size
// replaces the old one in place, so a node GTK keeps and draws again (over a window that was
// uncovered, say) shows the current picture, not the one it was made with.
struct live_picture {
    std::atomic<int> holders{1};
    foundation::com_ptr<media::IMediaStreamSample> sample;
    unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;

    void release() {
        if (holders.fetch_sub(1) == 1) delete this;
    }
};

cairo_surface_t* acquire_picture(cairo_pattern_t*, void* data, cairo_surface_t*, cairo_rectangle_int_t const*) {
    auto const& picture = *static_cast<live_picture*>(data);
    return cairo_image_surface_create_for_data(picture.data, CAIRO_FORMAT_RGB24, picture.width, picture.height,
                                               picture.stride);
}
void release_picture(cairo_pattern_t*, void*, cairo_surface_t* surface) { cairo_surface_destroy(surface); }
cairo_status_t copy_picture(cairo_pattern_t*, void* data, cairo_pattern_t const*) {
    static_cast<live_picture*>(data)->holders.fetch_add(1);
    return CAIRO_STATUS_SUCCESS;
}
void finish_picture(cairo_pattern_t*, void* data) { static_cast<live_picture*>(data)->release(); }

struct VideoPaintable {
    GObject parent;
    // C++ objects in a GObject's C struct, owned.
    screen_picture* current;
    std::vector<graphene_rect_t>* covered;  // what GTK draws of a picture put on screen by the caller
    int scale;                              // device pixels per logical pixel
    GdkTexture* texture;                    // owned: the current picture as a texture, for GL renderers
    live_picture* live;                     // held: the current picture for cairo nodes
    bool direct;                            // the caller puts the picture on screen itself, but `covered`
    GskRenderNode* kept;                    // owned: the whole picture, drawn from `live`, while direct
    graphene_rect_t keptBounds;
    live_picture const* keptLive;  // the one `kept` draws, which it holds
    std::uint64_t directPictures;
    std::int32_t widest;  // the widest picture shown, in device pixels
    bool fill;            // the picture covers the area, its edges cut off
};

struct VideoPaintableClass {
    GObjectClass parent;
};

GType video_paintable_get_type();

VideoPaintable* as_video(GdkPaintable* paintable) {
    return reinterpret_cast<VideoPaintable*>(
        g_type_check_instance_cast(reinterpret_cast<GTypeInstance*>(paintable), video_paintable_get_type()));
}

// Black where the picture is not: the bars around it, or everything without one.
void append_black_around(GtkSnapshot* snapshot, graphene_rect_t const& area, graphene_rect_t const* picture) {
    GdkRGBA black{0, 0, 0, 1};
    if (!picture) {
        gtk_snapshot_append_color(snapshot, &black, &area);
        return;
    }
    float left = picture->origin.x, top = picture->origin.y;
    float right = left + picture->size.width, bottom = top + picture->size.height;
    graphene_rect_t bars[] = {
        GRAPHENE_RECT_INIT(0, 0, area.size.width, top),
        GRAPHENE_RECT_INIT(0, bottom, area.size.width, area.size.height - bottom),
        GRAPHENE_RECT_INIT(0, top, left, bottom - top),
        GRAPHENE_RECT_INIT(right, top, area.size.width - right, bottom - top),
    };
    for (auto const& bar : bars)
        if (bar.size.width > 0 && bar.size.height > 0) gtk_snapshot_append_color(snapshot, &black, &bar);
}

// Draws the live picture into `cairo`, whose origin is the area's, at `bounds`.
void draw_live(cairo_t* cairo, live_picture* live, graphene_rect_t const& bounds) {
    cairo_pattern_t* source = cairo_pattern_create_raster_source(live, CAIRO_CONTENT_COLOR, live->width, live->height);
    if (cairo_pattern_status(source) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(source);
        return;
    }
    live->holders.fetch_add(1);  // the pattern's, given back by its finish
    cairo_raster_source_pattern_set_acquire(source, &acquire_picture, &release_picture);
    cairo_raster_source_pattern_set_copy(source, &copy_picture);
    cairo_raster_source_pattern_set_finish(source, &finish_picture);
    cairo_translate(cairo, bounds.origin.x, bounds.origin.y);
    cairo_scale(cairo, bounds.size.width / live->width, bounds.size.height / live->height);
    cairo_set_source(cairo, source);
    cairo_paint(cairo);
    cairo_pattern_destroy(source);
}

// A node drawing the part `part` of the live picture lying at `bounds`.
GskRenderNode* live_node(live_picture* live, graphene_rect_t const& bounds, graphene_rect_t const& part) {
    GskRenderNode* node = gsk_cairo_node_new(&part);
    cairo_t* cairo = gsk_cairo_node_get_draw_context(node);
    draw_live(cairo, live, bounds);
    cairo_destroy(cairo);
    return node;
}

// `shown` is the part of the picture at `bounds` that lies in the area: all of it, unless it fills
// the area.
void append_cairo_picture(GtkSnapshot* snapshot, VideoPaintable* video, graphene_rect_t const& bounds,
                          graphene_rect_t const& shown) {
    if (!video->direct) {
        // Every picture a new node: GTK sees the change and draws the whole picture again.
        GskRenderNode* node = live_node(video->live, bounds, shown);
        gtk_snapshot_append_node(snapshot, node);
        gsk_render_node_unref(node);
        return;
    }
    // The same node while the picture keeps its place: to GTK nothing changed there, and it only
    // draws the parts under other widgets, as new nodes over it, and whatever a window uncovers.
    if (!video->kept || video->keptLive != video->live || !graphene_rect_equal(&video->keptBounds, &bounds)) {
        if (video->kept) gsk_render_node_unref(video->kept);
        video->kept = live_node(video->live, bounds, shown);
        video->keptBounds = bounds;
        video->keptLive = video->live;
    }
    gtk_snapshot_append_node(snapshot, video->kept);
    for (auto const& covered : *video->covered) {
        graphene_rect_t part;
        if (!graphene_rect_intersection(&covered, &shown, &part)) continue;
        GskRenderNode* node = live_node(video->live, bounds, part);
        gtk_snapshot_append_node(snapshot, node);
        gsk_render_node_unref(node);
    }
}

void snapshot(GdkPaintable* paintable, GdkSnapshot* target, double width, double height) {
    auto* snapshot = GTK_SNAPSHOT(target);
    auto* video = as_video(paintable);
    auto const& picture = *video->current;
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    if (!picture.bytes() || (!video->texture && !video->live)) {
        append_black_around(snapshot, area, nullptr);
        return;
    }
    graphene_rect_t bounds =
        picture_bounds(width, height, picture.info.width, picture.info.height, video->scale, video->fill);
    graphene_rect_t shown;
    if (!graphene_rect_intersection(&bounds, &area, &shown)) shown = GRAPHENE_RECT_INIT(0, 0, 0, 0);
    append_black_around(snapshot, area, &shown);
    if (video->texture) {
        // A picture filling the area is larger than it: its edges are not drawn over the window.
        gtk_snapshot_push_clip(snapshot, &shown);
        gtk_snapshot_append_texture(snapshot, video->texture, &bounds);
        gtk_snapshot_pop(snapshot);
    } else {
        append_cairo_picture(snapshot, video, bounds, shown);
    }
}

// The picture as a memory texture over the sample's own bytes, which the texture holds.
GdkTexture* texture_of(screen_picture const& picture) {
    std::uint8_t const* data = picture.bytes();
    if (!data) return nullptr;
    auto const& info = picture.info;
    auto* held = picture.sample.get();
    held->AddRef();
    GBytes* bytes = g_bytes_new_with_free_func(data, static_cast<std::size_t>(info.stride) * info.height,
                                               [](gpointer sample) { static_cast<media::IMediaStreamSample*>(sample)->Release(); },
                                               held);
    // Every pixel is opaque, so premultiplied or not is the same.
    GdkTexture* texture = gdk_memory_texture_new(info.width, info.height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes,
                                                 static_cast<std::size_t>(info.stride));
    g_bytes_unref(bytes);
    return texture;
}

// Makes `picture` the live one: in place when it has the live one's size, so that kept nodes show it.
void make_live(VideoPaintable* video, screen_picture const& picture) {
    std::uint8_t const* data = picture.bytes();
    if (!data) {
        if (video->live) video->live->release();
        video->live = nullptr;
        return;
    }
    auto const& info = picture.info;
    if (!video->live || video->live->width != info.width || video->live->height != info.height) {
        if (video->live) video->live->release();
        video->live = new live_picture{};
        video->live->width = info.width;
        video->live->height = info.height;
    }
    video->live->sample = picture.sample;
    video->live->data = const_cast<unsigned char*>(data);
    video->live->stride = info.stride;
}

void video_paintable_init_interface(gpointer iface, gpointer) {
    static_cast<GdkPaintableInterface*>(iface)->snapshot = &snapshot;
}

void video_paintable_finalize(GObject* object) {
    auto* video = reinterpret_cast<VideoPaintable*>(object);
    delete video->current;
    delete video->covered;
    if (video->texture) g_object_unref(video->texture);
    if (video->kept) gsk_render_node_unref(video->kept);
    if (video->live) video->live->release();
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void video_paintable_class_init(gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = &video_paintable_finalize; }

void video_paintable_instance_init(GTypeInstance* instance, gpointer) {
    auto* video = reinterpret_cast<VideoPaintable*>(instance);
    video->current = new screen_picture{};
    video->covered = new std::vector<graphene_rect_t>{};
    video->scale = 1;
    video->texture = nullptr;
    video->live = nullptr;
    video->direct = false;
    video->kept = nullptr;
    video->keptBounds = GRAPHENE_RECT_INIT(0, 0, 0, 0);
    video->keptLive = nullptr;
    video->directPictures = 0;
    video->widest = 0;
}

GType video_paintable_get_type() {
    static GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(VideoPaintableClass);
        info.class_init = &video_paintable_class_init;
        info.instance_size = sizeof(VideoPaintable);
        info.instance_init = &video_paintable_instance_init;
        GType registered = g_type_register_static(G_TYPE_OBJECT, "TavolinquesterVideoPaintable", &info, GTypeFlags{});
        GInterfaceInfo paintable{};
        paintable.interface_init = &video_paintable_init_interface;
        g_type_add_interface_static(registered, GDK_TYPE_PAINTABLE, &paintable);
        return registered;
    }();
    return type;
}

}  // namespace

graphene_rect_t picture_bounds(double width, double height, int picture_width, int picture_height, int scale,
                               bool fill) {
    // The area is in logical pixels and the picture in device pixels: drawn at 1/scale. A picture
    // larger than the area (decoded before a resize reached the decoder) is shrunk to fit rather than
    // cut; one filling the area is shrunk until it just covers it, and cut.
    double fit = fill ? std::min(1.0 / std::max(1, scale),
                                 std::max(width / picture_width, height / picture_height))
                      : std::min({1.0 / std::max(1, scale), width / picture_width, height / picture_height});
    double drawnWidth = picture_width * fit, drawnHeight = picture_height * fit;
    // On whole pixels, so that a picture drawn 1:1 is copied rather than resampled.
    return GRAPHENE_RECT_INIT(static_cast<float>(std::floor((width - drawnWidth) / 2)),
                              static_cast<float>(std::floor((height - drawnHeight) / 2)),
                              static_cast<float>(drawnWidth), static_cast<float>(drawnHeight));
}

GdkPaintable* video_paintable_new() { return GDK_PAINTABLE(g_object_new(video_paintable_get_type(), nullptr)); }

void video_paintable_show(GdkPaintable* paintable, screen_picture const& picture, int scale, bool texture) {
    auto* video = as_video(paintable);
    video->widest = std::max(video->widest, picture.info.width);
    *video->current = picture;
    video->scale = scale;
    if (video->texture) g_object_unref(video->texture);
    video->texture = texture ? texture_of(picture) : nullptr;
    make_live(video, texture ? screen_picture{} : picture);
    video->direct = false;
    video->covered->clear();
    if (video->kept) gsk_render_node_unref(std::exchange(video->kept, nullptr));
    gdk_paintable_invalidate_contents(paintable);
}

void video_paintable_show_put(GdkPaintable* paintable, screen_picture const& picture, int scale,
                              std::vector<graphene_rect_t> covered) {
    auto* video = as_video(paintable);
    bool sized = video->current->info.width == picture.info.width && video->current->info.height == picture.info.height;
    bool placed = video->direct && video->kept && sized && video->scale == scale && video->live;
    video->widest = std::max(video->widest, picture.info.width);
    *video->current = picture;
    video->scale = scale;
    if (video->texture) g_object_unref(std::exchange(video->texture, nullptr));
    make_live(video, picture);
    video->direct = true;
    ++video->directPictures;
    // Covered parts are drawn by GTK, and changed when covered before: a part no longer covered
    // is drawn once more, now by the caller, which GTK must not then leave stale.
    bool redraw = !placed || !covered.empty() || !video->covered->empty();
    *video->covered = std::move(covered);
    if (redraw) gdk_paintable_invalidate_contents(paintable);
}

void video_paintable_fill(GdkPaintable* paintable, bool fill) {
    auto* video = as_video(paintable);
    if (video->fill == fill) return;
    video->fill = fill;
    if (video->kept) gsk_render_node_unref(std::exchange(video->kept, nullptr));
    gdk_paintable_invalidate_contents(paintable);
}

bool video_paintable_puts(GdkPaintable* paintable) { return as_video(paintable)->direct; }

std::uint64_t video_paintable_pictures_put(GdkPaintable* paintable) { return as_video(paintable)->directPictures; }

std::int32_t video_paintable_widest_picture(GdkPaintable* paintable) { return as_video(paintable)->widest; }

}  // namespace platform::desktop
