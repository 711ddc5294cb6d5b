#include "platform/desktop/picture/cover_picture.h"

#include <algorithm>

#include "platform/desktop/accessible_label.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

// Without a screen to ask, covers are kept to this side.
constexpr int fallback_side = 2048;

// The longest side of the display's largest screen, in device pixels: no cover is drawn larger.
int largest_screen_side(GtkWidget* widget) {
    GListModel* monitors = gdk_display_get_monitors(gtk_widget_get_display(widget));
    int longest = 0;
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, i));
        GdkRectangle geometry{};
        gdk_monitor_get_geometry(monitor, &geometry);
        longest = std::max(longest, std::max(geometry.width, geometry.height) * gdk_monitor_get_scale_factor(monitor));
        g_object_unref(monitor);
    }
    return longest > 0 ? longest : fallback_side;
}

}  // namespace

cover_picture::cover_picture() : widget_{gtk_picture_new()} {
    gtk_picture_set_can_shrink(GTK_PICTURE(widget_), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(widget_), GTK_CONTENT_FIT_CONTAIN);
    gtk_widget_set_hexpand(widget_, TRUE);
    gtk_widget_set_vexpand(widget_, TRUE);
    gtk_widget_set_can_target(widget_, FALSE);
    accessible_label(widget_, foundation::translated("Cover"));
}

bool cover_picture::show(std::shared_ptr<media::media_cover const> const& cover) {
    if (cover == shown_) return showing();
    shown_ = nullptr;
    gtk_picture_set_paintable(GTK_PICTURE(widget_), nullptr);
    if (!cover || cover->bytes.empty()) return false;
    // The component checked that the picture decodes and is of a size a cover may be. A cover larger
    // than the screen is decoded at the screen's size (JPEG decodes at a fraction of its size
    // directly): the cairo renderer reads a texture's every pixel each time it draws any of it, which
    // for a cover of 3000x3000 cost a tenth of a core while the bar's clock moved.
    int longest = largest_screen_side(widget_);
    bool larger = cover->info.width > longest || cover->info.height > longest;
    GBytes* bytes = g_bytes_new(cover->bytes.data(), cover->bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    GError* error = nullptr;
    GdkPixbuf* pixbuf = larger ? gdk_pixbuf_new_from_stream_at_scale(stream, longest, longest, TRUE, nullptr, &error)
                               : gdk_pixbuf_new_from_stream(stream, nullptr, &error);
    g_object_unref(stream);
    if (!pixbuf) {
        // Bytes GTK still cannot read leave the card without a cover.
        g_warning("The cover could not be shown: %s", error ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    GdkTexture* texture = gdk_texture_new_for_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    gtk_picture_set_paintable(GTK_PICTURE(widget_), GDK_PAINTABLE(texture));
    g_object_unref(texture);
    shown_ = cover;
    return true;
}

}  // namespace platform::desktop
