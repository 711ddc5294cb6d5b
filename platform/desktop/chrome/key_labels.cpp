#include "platform/desktop/chrome/key_labels.h"

#include <cstring>

namespace platform::desktop {

namespace {

// GTK 4.8 names a menu item's key label by its node ("accelerator") and a shortcuts window's by
// its class ("keycap").
bool names_a_key(GtkWidget* widget) {
    return GTK_IS_LABEL(widget) && (std::strcmp(gtk_widget_get_css_name(widget), "accelerator") == 0 ||
                                    gtk_widget_has_css_class(widget, "keycap"));
}

}  // namespace

void key_labels_left_to_right(GtkWidget* root) {
    if (names_a_key(root)) gtk_widget_set_direction(root, GTK_TEXT_DIR_LTR);
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
        key_labels_left_to_right(child);
}

}  // namespace platform::desktop
