#pragma once

#include <gtk/gtk.h>

namespace platform::desktop {

// A horizontal slider over the media's length, drawn with the theme's nodes for a scale (a trough
// with its highlight and a slider), so that it looks like one.
//
// Unlike a GtkScale, its knob follows a new value by being drawn elsewhere, not by a new layout.
// Every layout of a window costs GDK on X11 several round trips to the server (the window's
// geometry, its monitor's work area, its size hints), and a knob that follows playback would ask
// for one several times a second.
//
// A click or a drag on it, or the wheel over it, emits "change-value" (GtkScrollType, double) →
// gboolean with the value asked for, as a GtkRange does; a handler that returns FALSE lets the bar
// take that value. Setting the value emits nothing.
GtkWidget* seek_bar_new();

void seek_bar_set_upper(GtkWidget* bar, double upper);  // the range is [0, upper]
double seek_bar_get_upper(GtkWidget* bar);
void seek_bar_set_value(GtkWidget* bar, double value);  // clamped to the range
double seek_bar_get_value(GtkWidget* bar);

}  // namespace platform::desktop
