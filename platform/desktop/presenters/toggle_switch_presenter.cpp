/*
 * Shows a ToggleSwitch as a label above a GtkSwitch. A flip by the user reaches the control
 * through on_active_changed; a change of IsOn reaches the switch through changed, with the signal
 * held back so that the value is not written to the control a second time.
 */
#include "platform/desktop/presenters/toggle_switch_presenter.h"

#include "platform/foundation/translation.h"

namespace platform::desktop {

toggle_switch_presenter::toggle_switch_presenter(com_ptr<xaml::ToggleSwitch> const& control)
    : presenter{control, gtk_box_new(GTK_ORIENTATION_VERTICAL, 4)},
      control_{control},
      header_{gtk_label_new(nullptr)},
      switch_{gtk_switch_new()} {
    gtk_label_set_xalign(GTK_LABEL(header_), 0);
    gtk_widget_set_halign(switch_, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(widget()), header_);
    gtk_box_append(GTK_BOX(widget()), switch_);
    // Set before the signal is connected, so the starting state is not reported as a change.
    gtk_switch_set_active(GTK_SWITCH(switch_), control_->IsOn());
    activeChanged_ = connect<&toggle_switch_presenter::on_active_changed>(switch_, "notify::active", this);
    show_header();
    watch();
}

void toggle_switch_presenter::changed(std::u16string_view property) {
    if (property == u"Header") show_header();
    if (property == u"IsOn")
        activeChanged_.quietly([&] { gtk_switch_set_active(GTK_SWITCH(switch_), control_->IsOn()); });
}

void toggle_switch_presenter::show_header() {
    std::string header = foundation::translated(utf8(text_of(control_->Header())).c_str());
    gtk_label_set_text(GTK_LABEL(header_), header.c_str());
    // A hidden label takes neither room nor the box's spacing, so an empty header leaves no gap.
    gtk_widget_set_visible(header_, !header.empty());
    accessible_label(switch_, header);
}

void toggle_switch_presenter::on_active_changed(GParamSpec*) {
    control_->IsOn(gtk_switch_get_active(GTK_SWITCH(switch_)) != FALSE);
}

}  // namespace platform::desktop
