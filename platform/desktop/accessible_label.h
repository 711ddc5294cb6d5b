#pragma once

#include <gtk/gtk.h>

#include <string>

namespace platform::desktop {

// Sets a widget's accessible label, which is how a screen reader, or a test, finds it.
inline void accessible_label(GtkWidget* widget, std::string const& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

}  // namespace platform::desktop
