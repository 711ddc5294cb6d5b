#include "platform/desktop/picture/cover_picture.h"

#include "platform/desktop/accessible_label.h"

namespace platform::desktop {

cover_picture::cover_picture() : widget_{gtk_picture_new()} {
    gtk_picture_set_can_shrink(GTK_PICTURE(widget_), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(widget_), GTK_CONTENT_FIT_CONTAIN);
    gtk_widget_set_hexpand(widget_, TRUE);
    gtk_widget_set_vexpand(widget_, TRUE);
    gtk_widget_set_can_target(widget_, FALSE);
    accessible_label(widget_, "Cover");
}

bool cover_picture::show(std::shared_ptr<media::media_cover const> const& cover) {
    if (cover == shown_) return showing();
    shown_ = nullptr;
    gtk_picture_set_paintable(GTK_PICTURE(widget_), nullptr);
    if (!cover || cover->bytes.empty()) return false;
    // The component checked that the picture decodes and is of a size a cover may be; GTK decodes
    // it again here, and bytes it still cannot read leave the card without a cover.
    GBytes* bytes = g_bytes_new(cover->bytes.data(), cover->bytes.size());
    GError* error = nullptr;
    GdkTexture* texture = gdk_texture_new_from_bytes(bytes, &error);
    g_bytes_unref(bytes);
    if (!texture) {
        g_warning("The cover could not be shown: %s", error ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    gtk_picture_set_paintable(GTK_PICTURE(widget_), GDK_PAINTABLE(texture));
    g_object_unref(texture);
    shown_ = cover;
    return true;
}

}  // namespace platform::desktop
