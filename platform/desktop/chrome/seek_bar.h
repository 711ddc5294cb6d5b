#pragma once

#include <gtk/gtk.h>

#include <functional>

#include <string>
#include <vector>

namespace platform::desktop {

// A horizontal slider over the media's length, drawn with the theme's nodes for a scale (a trough
// with its highlight and a slider), so that it looks like one.
//
// Unlike a GtkScale, its knob follows a new value by being drawn elsewhere, not by a new layout.
// Every layout of a window costs GDK on X11 several round trips to the server (the window's
// geometry, its monitor's work area, its size hints), and a knob that follows playback would ask
// for one several times a second.
//
// It is a GtkRange all the same, for GTK 4.8's AT-SPI backend gives the Value interface (the value,
// its bounds, setting it) to GTK's own ranges only; GtkRange's own trough stays hidden and its
// adjustment is set with GtkRange's handlers kept out, so following playback lays nothing out. A
// screen reader reads the value, and "1:02 of 20:00" as the description; setting the value asks for
// it as a drag does. With the focus on it, GtkRange's keys move it: Left and Right by 5 s, Page Up and
// Page Down by a minute, Home and End to the ends.
//
// With chapters, a small tick across the trough marks each one's start, the chapter at the value is
// named after the position for a screen reader ("1:02 of 20:00, Chapter 2: The Bridge"), and the
// tooltip says the time under the pointer and the chapter there.
//
// A click or a drag on it, or the wheel over it, emits "change-value" (GtkScrollType, double) →
// gboolean with the value asked for, as a GtkRange does; a handler that returns FALSE lets the bar
// take that value. Setting the value emits nothing.
GtkWidget* seek_bar_new();

void seek_bar_set_upper(GtkWidget* bar, double upper);  // the range is [0, upper]
double seek_bar_get_upper(GtkWidget* bar);
void seek_bar_set_value(GtkWidget* bar, double value);  // clamped to the range
double seek_bar_get_value(GtkWidget* bar);

// A chapter as the bar marks it: where it starts, in seconds, and what it is called.
struct seek_bar_chapter {
    double start = 0;
    std::string label;

    bool operator==(seek_bar_chapter const&) const = default;
};
// The media's chapters, in time order; none for media without any.
void seek_bar_set_chapters(GtkWidget* bar, std::vector<seek_bar_chapter> chapters);

// A picture of the moment under the pointer, for the tooltip over the time: answered for a time in
// seconds and the screen's scale, or null while there is none (the tooltip shows the text alone).
// seek_bar_preview_ready asks the tooltip again once a picture asked for was made.
using seek_bar_preview = std::function<GdkPaintable*(double seconds, int scale)>;
void seek_bar_set_preview(GtkWidget* bar, seek_bar_preview preview);
void seek_bar_preview_ready(GtkWidget* bar);

}  // namespace platform::desktop
