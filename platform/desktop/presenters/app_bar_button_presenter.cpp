/*
 * Puts an icon and a label side by side in a GtkButton, refreshes each when its property changes,
 * and passes clicks on to the control.
 */
#include "platform/desktop/presenters/app_bar_button_presenter.h"

#include "platform/foundation/translation.h"

namespace platform::desktop {

// icon_ is built from iconBox_, so iconBox_ must stay declared before it in the class.
app_bar_button_presenter::app_bar_button_presenter(com_ptr<xaml::AppBarButton> const& control)
    : presenter{control, gtk_button_new()},
      control_{control},
      iconBox_{gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)},
      label_{gtk_label_new(nullptr)},
      icon_{GTK_BOX(iconBox_), child_slot::sizing::fit} {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    // The icon has a box of its own, so one set later still lands before the label.
    gtk_box_append(GTK_BOX(row), iconBox_);
    gtk_box_append(GTK_BOX(row), label_);
    gtk_button_set_child(GTK_BUTTON(widget()), row);
    icon_.show(present(control_->Icon()));
    show_label();
    clicked_ = connect<&app_bar_button_presenter::on_clicked>(widget(), "clicked", this);
    watch();
}

void app_bar_button_presenter::changed(std::u16string_view property) {
    if (property == u"Label") show_label();
    if (property == u"Icon") icon_.show(present(control_->Icon()));
}

void app_bar_button_presenter::show_label() {
    std::string label = foundation::translated(utf8(control_->Label()).c_str());
    gtk_label_set_text(GTK_LABEL(label_), label.c_str());
    // The button's accessible name is the same translated text, so the two change together.
    accessible_label(widget(), label);
}

void app_bar_button_presenter::on_clicked() {
    com_ptr<xaml::AppBarButton> control = control_;  // a handler may replace the page, and this presenter with it
    control->raise_click();
}

}  // namespace platform::desktop
