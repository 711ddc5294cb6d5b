#pragma once

#include <gtk/gtk.h>

namespace platform::desktop {

// Lines the popover up with the start of what it points at and opens it in the reading direction:
// its left edge at the left, rightward, or in a right-to-left window its right edge at the right,
// leftward. GTK 4.8 places a popover by its halign as if from left to right in either direction.
void align_popover_to_start(GtkWidget* popover);

}  // namespace platform::desktop
