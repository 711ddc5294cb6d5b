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

void snapshot(GdkPaintable* paintable, GdkSnapshot* target, double width, double height) {
    auto* snapshot = GTK_SNAPSHOT(target);
    auto const& picture = *as_video(paintable)->current;
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkRGBA black{0, 0, 0, 1};
    gtk_snapshot_append_color(snapshot, &black, &area);

    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    auto const& info = picture.info;
    // cairo wants rows of whole 32-bit words.
    if (!picture.sample || info.width <= 0 || info.height <= 0 || info.stride < info.width * 4 || info.stride % 4 != 0)
        return;
    if (foundation::failed(picture.sample->GetData(&data, &size)) ||
        size < static_cast<std::size_t>(info.stride) * static_cast<std::size_t>(info.height))
        return;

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

    // The snapshot is in logical pixels and the picture in device pixels: draw it at 1/scale.
    double pictureWidth = info.width, pictureHeight = info.height;
    // A picture larger than the area (decoded before a resize reached the decoder) is shrunk to fit
    // rather than cut.
    double fit = std::min({1.0 / std::max(1, as_video(paintable)->scale), width / pictureWidth, height / pictureHeight});
    double drawnWidth = pictureWidth * fit, drawnHeight = pictureHeight * fit;
    // On whole pixels, so that a picture drawn 1:1 is copied rather than resampled.
    graphene_rect_t bounds = GRAPHENE_RECT_INIT(static_cast<float>(std::floor((width - drawnWidth) / 2)),
                                                static_cast<float>(std::floor((height - drawnHeight) / 2)),
                                                static_cast<float>(drawnWidth), static_cast<float>(drawnHeight));
    cairo_t* cairo = gtk_snapshot_append_cairo(snapshot, &bounds);
    cairo_translate(cairo, bounds.origin.x, bounds.origin.y);
    cairo_scale(cairo, fit, fit);
    cairo_set_source(cairo, source);
    cairo_paint(cairo);
    cairo_pattern_destroy(source);
    cairo_destroy(cairo);
}

void video_paintable_init_interface(gpointer iface, gpointer) {
    static_cast<GdkPaintableInterface*>(iface)->snapshot = &snapshot;
}

void video_paintable_finalize(GObject* object) {
    delete reinterpret_cast<VideoPaintable*>(object)->current;
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void video_paintable_class_init(gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = &video_paintable_finalize; }

void video_paintable_instance_init(GTypeInstance* instance, gpointer) {
    reinterpret_cast<VideoPaintable*>(instance)->current = new video_frame_slot::picture{};
    reinterpret_cast<VideoPaintable*>(instance)->scale = 1;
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

void video_paintable_show(GdkPaintable* paintable, video_frame_slot::picture const& picture, int scale) {
    *as_video(paintable)->current = picture;
    as_video(paintable)->scale = scale;
    gdk_paintable_invalidate_contents(paintable);
}

}  // namespace platform::desktop
