/*
 * Wraps a XAML Window element in a GTK application window and keeps the displayed content in step
 * with it. The constructor assembles the widgets, hands the element two callbacks and then shows
 * the content that is already set; later content changes and activations arrive through those
 * callbacks. Both capture this, so the destructor withdraws them before it destroys the window.
 */
#include "platform/desktop/window_presenter.h"

namespace platform::desktop {

namespace {

constexpr char window_title[] = "Tavolinquester";

// The first text entry a user could type into, in the order of the widget tree.
GtkWidget* first_entry(GtkWidget* widget) {
    // A hidden or insensitive widget ends the search for its whole subtree, so an entry inside a
    // disabled panel is never chosen.
    if (!gtk_widget_get_visible(widget) || !gtk_widget_get_sensitive(widget)) return nullptr;
    if (GTK_IS_ENTRY(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* found = first_entry(child)) return found;
    return nullptr;
}

}  // namespace

window_presenter::window_presenter(GtkApplication* application, com_ptr<xaml::Window> element)
    : element_{std::move(element)},
      window_{gobject_ptr<GtkWidget>::retain(gtk_application_window_new(application))},
      contentBox_{gobject_ptr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))},
      content_{GTK_BOX(contentBox_.get())} {
    GtkWindow* gtk_window = window();
    gtk_window_set_title(gtk_window, window_title);
    gtk_window_set_default_size(gtk_window, 1024, 640);
    gtk_window_set_icon_name(gtk_window, "org.tavolinquester.Player");
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), contentBox_.get());
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), counter_.widget());
    gtk_window_set_child(gtk_window, overlay);

    element_->set_presenter({
        .content_changed = [this](xaml::Window&) { show_content(); },
        .activated = [this](xaml::Window&) { activate(); },
    });
    show_content();
}

window_presenter::~window_presenter() {
    element_->set_presenter({});
    // Unless the user closed it already: then the content is no longer in it.
    if (gtk_widget_get_root(contentBox_.get())) gtk_window_destroy(window());
}

void window_presenter::show_content() { content_.show(present(element_->Content())); }

void window_presenter::activate() {
    gtk_window_present(window());
    // Later activations still present the window but leave the focus where the user has put it.
    if (shown_) return;
    shown_ = true;
    if (GtkWidget* entry = first_entry(contentBox_.get())) gtk_widget_grab_focus(entry);
}

}  // namespace platform::desktop
