#pragma once

#include <gtk/gtk.h>

#include <string>

namespace platform::desktop {

// Sets a widget's accessible label, which is how a screen reader, or a test, finds it. The label is
// the whole name: GTK also labels a button by its child, and a reader says that first ("GtkImage
// Pause", "Close Close"). A button whose icon changes gets its child anew, so the label is set after.
inline void accessible_label(GtkWidget* widget, std::string const& label) {
    gtk_accessible_reset_relation(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

}  // namespace platform::desktop
