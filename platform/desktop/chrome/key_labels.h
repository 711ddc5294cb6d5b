#pragma once

#include <gtk/gtk.h>

namespace platform::desktop {

// The labels that name keys under `root` (a menu's accelerators, the shortcuts window's keycaps) read
// left to right whatever the window's direction. A key is named as it is engraved: in a
// right-to-left window a lone "[" would otherwise be drawn mirrored, as "]", the other key.
void key_labels_left_to_right(GtkWidget* root);

}  // namespace platform::desktop
