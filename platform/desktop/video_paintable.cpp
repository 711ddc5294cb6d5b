#include "platform/desktop/video_paintable.h"

#include <algorithm>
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

// The cairo surface over a sample's bytes holds the sample: the render node may outlive the next
// picture's arrival.
cairo_user_data_key_t sample_key;

void release_sample(void* sample) { static_cast<media::IMediaStreamSample*>(sample)->Release(); }

void snapshot(GdkPaintable* paintable, GdkSnapshot* target, double width, double height) {
    auto* snapshot = GTK_SNAPSHOT(target);
    auto const& picture = *as_video(paintable)->current;
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkRGBA black{0, 0, 0, 1};
    gtk_snapshot_append_color(snapshot, &black, &area);

    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    auto const& info = picture.info;
    if (!picture.sample || info.width <= 0 || info.height <= 0 || info.stride < info.width * 4) return;
    if (foundation::failed(picture.sample->GetData(&data, &size)) ||
        size < static_cast<std::size_t>(info.stride) * static_cast<std::size_t>(info.height))
        return;

    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(data), CAIRO_FORMAT_RGB24,
                                                                   info.width, info.height, info.stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    picture.sample->AddRef();
    cairo_surface_set_user_data(surface, &sample_key, picture.sample.get(), &release_sample);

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
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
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
