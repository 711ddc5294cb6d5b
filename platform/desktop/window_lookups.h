#pragma once

#include <gtk/gtk.h>

// What the job folders ask of the window a widget is in: its first text entry and its full screen.
namespace platform::desktop {

// The first text entry a user could type into under the widget, in the order of the widget tree.
GtkWidget* first_entry(GtkWidget* widget);

// The window's full screen, through the window manager where there is one that does it.
bool is_fullscreen(GtkWindow* window);
void set_fullscreen(GtkWindow* window, bool on);
void toggle_fullscreen(GtkWindow* window);

// The size a window had before it filled its monitor itself (full screen with no window manager to
// grant it), while it does.
struct windowed_size {
    int width, height;
};
windowed_size const* filled_from(GtkWindow* window);

}  // namespace platform::desktop
