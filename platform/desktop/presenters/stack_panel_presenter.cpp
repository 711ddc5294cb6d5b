/*
 * Shows a stack panel as a GtkBox: orientation and spacing are updated in place, while a change of
 * Children rebuilds the whole list of child presenters.
 */
#include "platform/desktop/presenters/stack_panel_presenter.h"

#include <cmath>

namespace platform::desktop {

namespace {
GtkOrientation orientation(xaml::Orientation value) {
    return value == xaml::Orientation::Horizontal ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL;
}
}  // namespace

// Orientation and spacing are given to the box at creation, because watch() applies only the
// common properties.
stack_panel_presenter::stack_panel_presenter(com_ptr<xaml::StackPanel> const& panel)
    : presenter{panel, gtk_box_new(orientation(panel->Orientation()), static_cast<int>(std::lround(panel->Spacing())))},
      panel_{panel} {
    show_children();
    watch();
}

void stack_panel_presenter::changed(std::u16string_view property) {
    if (property == u"Orientation")
        gtk_orientable_set_orientation(GTK_ORIENTABLE(widget()), orientation(panel_->Orientation()));
    if (property == u"Spacing")
        gtk_box_set_spacing(GTK_BOX(widget()), static_cast<int>(std::lround(panel_->Spacing())));
    if (property == u"Children") show_children();
}

void stack_panel_presenter::show_children() {
    // The widgets are reached through their presenters, so they leave the box before the list is
    // cleared.
    for (auto const& child : children_) gtk_box_remove(GTK_BOX(widget()), child->widget());
    children_.clear();
    for (auto const& element : panel_->Children()) {
        auto child = present(element);
        // An element without a presenter is skipped, which keeps children_ equal to what the box
        // holds; the removal above relies on that.
        if (!child) continue;
        gtk_box_append(GTK_BOX(widget()), child->widget());
        children_.push_back(std::move(child));
    }
}

}  // namespace platform::desktop
