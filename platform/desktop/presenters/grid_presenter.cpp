/*
 * Stacks the presented children in one grid cell and rebuilds them all when Children changes.
 */
#include "platform/desktop/presenters/grid_presenter.h"

namespace platform::desktop {

grid_presenter::grid_presenter(com_ptr<xaml::Grid> const& grid) : presenter{grid, gtk_grid_new()}, grid_{grid} {
    show_children();
    watch();
}

void grid_presenter::changed(std::u16string_view property) {
    if (property == u"Children") show_children();
}

void grid_presenter::show_children() {
    // Widgets leave the grid first, while their presenters still exist to name them.
    for (auto const& child : children_) gtk_grid_remove(GTK_GRID(widget()), child->widget());
    children_.clear();
    for (auto const& element : grid_->Children()) {
        auto child = present(element);
        // An element that gets no presenter is skipped, so children_ lists just what was attached.
        if (!child) continue;
        gtk_widget_set_hexpand(child->widget(), TRUE);
        gtk_widget_set_vexpand(child->widget(), TRUE);
        gtk_grid_attach(GTK_GRID(widget()), child->widget(), 0, 0, 1, 1);
        children_.push_back(std::move(child));
    }
}

}  // namespace platform::desktop
