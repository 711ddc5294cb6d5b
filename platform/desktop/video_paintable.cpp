#include "platform/desktop/video_paintable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace platform::desktop {

namespace {

struct VideoPaintable {
    GObject parent;
    video_frame_slot::picture* current;  // owned; a C++ object in a GObject's C struct
    int scale;                           // device pixels per logical pixel
    GdkTexture* texture;                 // owned: the current picture as a texture, for GL renderers
};

struct VideoPaintableClass {
    GObjectClass parent;
};

GType video_paintable_get_type();

VideoPaintable* as_video(GdkPaintable* paintable) {
    return reinterpret_cast<VideoPaintable*>(
        g_type_check_instance_cast(reinterpret_cast<GTypeInstance*>(paintable), video_paintable_get_type()));
}

// The picture reaches the render node as a raster source over the sample's bytes, which the node's
// recording keeps (as copies of the pattern, each holding the sample: the node may outlive the next
// picture's arrival). A surface pattern would not do: the recording keeps a copy-on-write snapshot of
// a surface painted into it, and cairo copies the whole picture when that surface goes, a picture's
// worth of bytes on the UI thread for every frame drawn.
struct raster_picture {
    std::atomic<int> patterns{1};
    foundation::com_ptr<media::IMediaStreamSample> sample;
    unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

cairo_surface_t* acquire_picture(cairo_pattern_t*, void* data, cairo_surface_t*, cairo_rectangle_int_t const*) {
    auto const& picture = *static_cast<raster_picture*>(data);
    return cairo_image_surface_create_for_data(picture.data, CAIRO_FORMAT_RGB24, picture.width, picture.height,
                                               picture.stride);
}
void release_picture(cairo_pattern_t*, void*, cairo_surface_t* surface) { cairo_surface_destroy(surface); }
cairo_status_t copy_picture(cairo_pattern_t*, void* data, cairo_pattern_t const*) {
    static_cast<raster_picture*>(data)->patterns.fetch_add(1);
    return CAIRO_STATUS_SUCCESS;
}
void finish_picture(cairo_pattern_t*, void* data) {
    auto* picture = static_cast<raster_picture*>(data);
    if (picture->patterns.fetch_sub(1) == 1) delete picture;
}

// Whether the picture's bytes are whole and cairo can read its rows (whole 32-bit words).
bool drawable(video_frame_slot::picture const& picture, std::uint8_t const*& data) {
    auto const& info = picture.info;
    std::size_t size = 0;
    if (!picture.sample || info.width <= 0 || info.height <= 0 || info.stride < info.width * 4 || info.stride % 4 != 0)
        return false;
    return foundation::succeeded(picture.sample->GetData(&data, &size)) &&
           size >= static_cast<std::size_t>(info.stride) * static_cast<std::size_t>(info.height);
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

void append_cairo_picture(GtkSnapshot* snapshot, video_frame_slot::picture const& picture, std::uint8_t const* data,
                          graphene_rect_t const& bounds, double fit) {
    auto const& info = picture.info;
    auto* raster = new raster_picture{};
    raster->sample = picture.sample;
    raster->data = const_cast<unsigned char*>(data);
    raster->width = info.width;
    raster->height = info.height;
    raster->stride = info.stride;
    cairo_pattern_t* source = cairo_pattern_create_raster_source(raster, CAIRO_CONTENT_COLOR, info.width, info.height);
    if (cairo_pattern_status(source) != CAIRO_STATUS_SUCCESS) {
        delete raster;
        cairo_pattern_destroy(source);
        return;
    }
    cairo_raster_source_pattern_set_acquire(source, &acquire_picture, &release_picture);
    cairo_raster_source_pattern_set_copy(source, &copy_picture);
    cairo_raster_source_pattern_set_finish(source, &finish_picture);
    cairo_t* cairo = gtk_snapshot_append_cairo(snapshot, &bounds);
    cairo_translate(cairo, bounds.origin.x, bounds.origin.y);
    cairo_scale(cairo, fit, fit);
    cairo_set_source(cairo, source);
    cairo_paint(cairo);
    cairo_pattern_destroy(source);
    cairo_destroy(cairo);
}

void snapshot(GdkPaintable* paintable, GdkSnapshot* target, double width, double height) {
    auto* snapshot = GTK_SNAPSHOT(target);
    auto* video = as_video(paintable);
    auto const& picture = *video->current;
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    std::uint8_t const* data = nullptr;
    if (!drawable(picture, data)) {
        append_black_around(snapshot, area, nullptr);
        return;
    }

    // The snapshot is in logical pixels and the picture in device pixels: draw it at 1/scale.
    auto const& info = picture.info;
    double pictureWidth = info.width, pictureHeight = info.height;
    // A picture larger than the area (decoded before a resize reached the decoder) is shrunk to fit
    // rather than cut.
    double fit = std::min({1.0 / std::max(1, video->scale), width / pictureWidth, height / pictureHeight});
    double drawnWidth = pictureWidth * fit, drawnHeight = pictureHeight * fit;
    // On whole pixels, so that a picture drawn 1:1 is copied rather than resampled.
    graphene_rect_t bounds = GRAPHENE_RECT_INIT(static_cast<float>(std::floor((width - drawnWidth) / 2)),
                                                static_cast<float>(std::floor((height - drawnHeight) / 2)),
                                                static_cast<float>(drawnWidth), static_cast<float>(drawnHeight));
    append_black_around(snapshot, area, &bounds);
    if (video->texture)
        gtk_snapshot_append_texture(snapshot, video->texture, &bounds);
    else
        append_cairo_picture(snapshot, picture, data, bounds, fit);
}

// The picture as a memory texture over the sample's own bytes, which the texture holds.
GdkTexture* texture_of(video_frame_slot::picture const& picture) {
    std::uint8_t const* data = nullptr;
    if (!drawable(picture, data)) return nullptr;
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

void video_paintable_init_interface(gpointer iface, gpointer) {
    static_cast<GdkPaintableInterface*>(iface)->snapshot = &snapshot;
}

void video_paintable_finalize(GObject* object) {
    delete reinterpret_cast<VideoPaintable*>(object)->current;
    if (auto* texture = reinterpret_cast<VideoPaintable*>(object)->texture) g_object_unref(texture);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void video_paintable_class_init(gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = &video_paintable_finalize; }

void video_paintable_instance_init(GTypeInstance* instance, gpointer) {
    reinterpret_cast<VideoPaintable*>(instance)->current = new video_frame_slot::picture{};
    reinterpret_cast<VideoPaintable*>(instance)->scale = 1;
    reinterpret_cast<VideoPaintable*>(instance)->texture = nullptr;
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

GdkPaintable* video_paintable_new() { return GDK_PAINTABLE(g_object_new(video_paintable_get_type(), nullptr)); }

void video_paintable_show(GdkPaintable* paintable, video_frame_slot::picture const& picture, int scale, bool texture) {
    auto* video = as_video(paintable);
    *video->current = picture;
    video->scale = scale;
    if (video->texture) g_object_unref(video->texture);
    video->texture = texture ? texture_of(picture) : nullptr;
    gdk_paintable_invalidate_contents(paintable);
}

}  // namespace platform::desktop
