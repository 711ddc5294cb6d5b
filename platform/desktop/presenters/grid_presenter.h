#pragma once

#include <vector>

#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// Grid: without row and column definitions every child takes the one cell, drawn in order, the last
// on top; a GtkGrid with every child attached at the same place does the same.
class grid_presenter final : public presenter {
public:
    explicit grid_presenter(com_ptr<xaml::Grid> const& grid);

private:
    void changed(std::u16string_view property) override;
    void show_children();

    com_ptr<xaml::Grid> grid_;
    std::vector<std::unique_ptr<presenter>> children_;
};

}  // namespace platform::desktop
