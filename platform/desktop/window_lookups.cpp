#include "platform/desktop/window_lookups.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace platform::desktop {

namespace {

constexpr char windowed_size_key[] = "tavolinquester-windowed-size";

// Full screen is the window manager's to grant. On X without one that supports it (a bare X
// server, as on a kiosk or in the tests' Xvfb) nobody would answer, so the window grows to its
// monitor's size itself (in place: without a window manager it sits at the screen's corner) and
// remembers the size it had, to go back to it.
bool window_manager_fullscreens([[maybe_unused]] GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GDK_IS_X11_DISPLAY(display))
        return gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_WM_STATE_FULLSCREEN");
#endif
    return true;
}

void fill_monitor(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface) return;
    GdkMonitor* monitor = gdk_display_get_monitor_at_surface(gtk_widget_get_display(GTK_WIDGET(window)), surface);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    auto* before = new windowed_size{gtk_widget_get_width(GTK_WIDGET(window)), gtk_widget_get_height(GTK_WIDGET(window))};
    g_object_set_data_full(G_OBJECT(window), windowed_size_key, before,
                           [](gpointer size) { delete static_cast<windowed_size*>(size); });
    gtk_window_set_default_size(window, area.width, area.height);
}

void unfill_monitor(GtkWindow* window) {
    auto* filled = static_cast<windowed_size*>(g_object_get_data(G_OBJECT(window), windowed_size_key));
    if (!filled) return;
    windowed_size before = *filled;
    // Out of full screen before the size changes: who follows the size sees a window no longer full.
    g_object_set_data(G_OBJECT(window), windowed_size_key, nullptr);
    gtk_window_set_default_size(window, before.width, before.height);
}

}  // namespace

windowed_size const* filled_from(GtkWindow* window) {
    return static_cast<windowed_size const*>(g_object_get_data(G_OBJECT(window), windowed_size_key));
}

GtkWidget* first_entry(GtkWidget* widget) {
    if (!gtk_widget_get_visible(widget) || !gtk_widget_get_sensitive(widget)) return nullptr;
    if (GTK_IS_ENTRY(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* found = first_entry(child)) return found;
    return nullptr;
}

bool is_fullscreen(GtkWindow* window) { return gtk_window_is_fullscreen(window) || filled_from(window); }

void set_fullscreen(GtkWindow* window, bool on) {
    if (on == is_fullscreen(window)) return;
    if (!window_manager_fullscreens(window)) {
        on ? fill_monitor(window) : unfill_monitor(window);
        return;
    }
    on ? gtk_window_fullscreen(window) : gtk_window_unfullscreen(window);
}

void toggle_fullscreen(GtkWindow* window) { set_fullscreen(window, !is_fullscreen(window)); }

}  // namespace platform::desktop
