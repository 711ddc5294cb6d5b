/*
 * Chooses the alignment from the popover's own text direction, which must therefore be set before
 * the call.
 */
#include "platform/desktop/chrome/popover_alignment.h"

namespace platform::desktop {

void align_popover_to_start(GtkWidget* popover) {
    bool right_to_left = gtk_widget_get_direction(popover) == GTK_TEXT_DIR_RTL;
    gtk_widget_set_halign(popover, right_to_left ? GTK_ALIGN_END : GTK_ALIGN_START);
}

}  // namespace platform::desktop
