/*
 * Lays a split view out as a row of strip, pane and content, and derives what is visible from two
 * states: the element's IsPaneOpen and whether the window is full screen. A click on the toggle
 * only sets IsPaneOpen; the property change then comes back through changed() to
 * show_pane_state(), which updates the widgets. Window signals are connected when the widget is
 * mapped, because only then is it sure to sit in a window.
 */
#include "platform/desktop/presenters/split_view_presenter.h"

#include <cmath>

#include "platform/desktop/window_lookups.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

GtkWidget* pane_toggle() {
    GtkWidget* toggle = gtk_toggle_button_new_with_label("\u2630");  // ☰
    gtk_widget_set_tooltip_text(toggle, foundation::translated("Show or hide the pane"));
    accessible_label(toggle, foundation::translated("Show or hide the pane"));
    gtk_widget_set_margin_start(toggle, 4);
    gtk_widget_set_margin_end(toggle, 4);
    gtk_widget_set_margin_top(toggle, 4);
    return toggle;
}

// GTK does not count a widget as its own ancestor, hence the separate comparison. A null widget,
// when nothing has the focus, gives false.
bool contains(GtkWidget* ancestor, GtkWidget* widget) {
    return widget && (widget == ancestor || gtk_widget_is_ancestor(widget, ancestor));
}

}  // namespace

// The two slots wrap pagePane_ and contentBox_, so those boxes must stay declared before the slots
// in the class: members are initialised in declaration order.
split_view_presenter::split_view_presenter(com_ptr<xaml::SplitView> const& control)
    : presenter{control, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)},
      control_{control},
      toggle_{pane_toggle()},
      strip_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)},
      stripSeparator_{gtk_separator_new(GTK_ORIENTATION_VERTICAL)},
      pane_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)},
      pagePane_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)},
      separator_{gtk_separator_new(GTK_ORIENTATION_VERTICAL)},
      contentBox_{gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)},
      paneContent_{GTK_BOX(pagePane_)},
      content_{GTK_BOX(contentBox_)} {
    gtk_box_append(GTK_BOX(strip_), toggle_);
    gtk_box_append(GTK_BOX(widget()), strip_);
    gtk_box_append(GTK_BOX(widget()), stripSeparator_);
    gtk_box_append(GTK_BOX(widget()), pane_);
    gtk_box_append(GTK_BOX(widget()), separator_);
    gtk_widget_set_hexpand(contentBox_, TRUE);
    gtk_widget_set_vexpand(contentBox_, TRUE);
    gtk_box_append(GTK_BOX(widget()), contentBox_);
    gtk_widget_set_hexpand(pane_, FALSE);  // the pane keeps its length; the content takes the rest
    // The page's own pane, then the queue below it (shown while it has entries).
    gtk_widget_set_vexpand(pagePane_, TRUE);
    gtk_box_append(GTK_BOX(pane_), pagePane_);
    gtk_box_append(GTK_BOX(pane_), queue_.widget());
    accessible_label(pane_, foundation::translated("Pane"));
    // Connected before the first show_pane_state(), which sets the toggle through this
    // connection's quietly().
    toggled_ = connect<&split_view_presenter::on_toggled>(toggle_, "toggled", this);
    mapped_ = connect<&split_view_presenter::on_mapped>(widget(), "map", this);

    paneContent_.show(present(control_->Pane()));
    content_.show(present(control_->Content()));
    show_pane_state();
    watch();
}

void split_view_presenter::changed(std::u16string_view property) {
    if (property == u"IsPaneOpen" || property == u"OpenPaneLength") show_pane_state();
    if (property == u"Pane") paneContent_.show(present(control_->Pane()));
    if (property == u"Content") content_.show(present(control_->Content()));
}

void split_view_presenter::show_pane_state() {
    bool open = control_->IsPaneOpen();
    GtkRoot* root = gtk_widget_get_root(widget());
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    // Read before any widget is hidden, since hiding the pane takes the focus away from what is
    // inside it.
    bool focus_in_pane = contains(pane_, focus);

    gtk_widget_set_size_request(pane_, static_cast<int>(std::lround(control_->OpenPaneLength())), -1);
    gtk_widget_set_visible(strip_, !fullscreen_);
    gtk_widget_set_visible(stripSeparator_, !fullscreen_);
    // Full screen overrides an open pane without changing IsPaneOpen: with open true and
    // fullscreen_ true the pane is hidden, and it shows again when fullscreen_ turns false.
    gtk_widget_set_visible(pane_, open && !fullscreen_);
    gtk_widget_set_visible(separator_, open && !fullscreen_);
    // Setting the button emits "toggled" when its state changes; kept quiet, it does not run
    // on_toggled() and write the value back to the element.
    toggled_.quietly([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle_), open); });
    // The focus does not vanish with the pane: it moves on to the content.
    if (!open && focus_in_pane && content_.get()) gtk_widget_child_focus(content_.get()->widget(), GTK_DIR_TAB_FORWARD);
}

// The window it is in tells when it goes full screen: through the window manager (fullscreened),
// or by filling the monitor itself (its default size).
void split_view_presenter::on_mapped() {
    GtkRoot* root = gtk_widget_get_root(widget());
    if (!root || !GTK_IS_WINDOW(root)) return;
    fullscreened_ = connect<&split_view_presenter::on_window_changed>(root, "notify::fullscreened", this);
    resized_ = connect<&split_view_presenter::on_window_changed>(root, "notify::default-width", this);
    // The window may already be full screen when the view is mapped, and no signal would then
    // report it.
    show_fullscreen_state();
}

void split_view_presenter::on_window_changed(GParamSpec*) { show_fullscreen_state(); }

void split_view_presenter::show_fullscreen_state() {
    GtkRoot* root = gtk_widget_get_root(widget());
    bool fullscreen = root && GTK_IS_WINDOW(root) && is_fullscreen(GTK_WINDOW(root));
    // The default width also changes on ordinary resizing, so most of the work is skipped unless
    // the state really flipped.
    if (fullscreen == fullscreen_) return;
    fullscreen_ = fullscreen;
    show_pane_state();
}

void split_view_presenter::on_toggled() {
    control_->IsPaneOpen(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle_)) != FALSE);
}

}  // namespace platform::desktop
