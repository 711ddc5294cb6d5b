#pragma once

#include <vector>

#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// StackPanel: a GtkBox with the panel's orientation and spacing, one child widget per child.
class stack_panel_presenter final : public presenter {
public:
    explicit stack_panel_presenter(com_ptr<xaml::StackPanel> const& panel);

private:
    void changed(std::u16string_view property) override;
    void show_children();

    com_ptr<xaml::StackPanel> panel_;
    std::vector<std::unique_ptr<presenter>> children_;
};

}  // namespace platform::desktop
