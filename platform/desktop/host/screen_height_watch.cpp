/*
 * Reports the tallest monitor's height in device pixels, at construction and again whenever the
 * monitor list changes, and withdraws it on destruction.
 */
#include "platform/desktop/host/screen_height_watch.h"

#include <algorithm>

#include "platform/foundation/screen.h"

namespace platform::desktop {

screen_height_watch::screen_height_watch(GdkDisplay* display)
    : monitors_{display ? gdk_display_get_monitors(display) : nullptr} {
    // Without a display there is no list to watch, and tell() reports no height.
    if (monitors_) changed_ = connect<&screen_height_watch::on_monitors_changed>(monitors_, "items-changed", this);
    tell();
}

screen_height_watch::~screen_height_watch() { foundation::tell_tallest_screen(std::nullopt); }

void screen_height_watch::on_monitors_changed(guint, guint, guint) { tell(); }

void screen_height_watch::tell() {
    int tallest = 0;
    guint count = monitors_ ? g_list_model_get_n_items(monitors_) : 0;
    for (guint i = 0; i < count; ++i) {
        auto monitor = gobject_ptr<GdkMonitor>::adopt(GDK_MONITOR(g_list_model_get_item(monitors_, i)));
        GdkRectangle geometry{};
        gdk_monitor_get_geometry(monitor.get(), &geometry);
        // GDK gives the height in application pixels: 1080 at scale 2 counts as 2160 and beats
        // 1440 at scale 1.
        tallest = std::max(tallest, geometry.height * gdk_monitor_get_scale_factor(monitor.get()));
    }
    foundation::tell_tallest_screen(tallest > 0 ? std::optional{tallest} : std::nullopt);
}

}  // namespace platform::desktop
