#pragma once

#include "platform/desktop/presenter.h"

namespace platform::desktop {

// SplitView: a narrow strip with the pane toggle, the pane, and the content beside it. IsPaneOpen
// shows and hides the pane; the toggle sets IsPaneOpen, so the user can bring the pane back after
// the page closed it. Every display mode shows the strip and places the pane inline.
class split_view_presenter final : public presenter {
public:
    explicit split_view_presenter(com_ptr<xaml::SplitView> const& control);

private:
    void changed(std::u16string_view property) override;
    void show_pane_state();
    void on_toggled();

    com_ptr<xaml::SplitView> control_;
    GtkWidget* toggle_;
    GtkWidget* pane_;
    GtkWidget* separator_;
    GtkWidget* contentBox_;
    child_slot paneContent_;
    child_slot content_;
    signal_connection toggled_;
};

}  // namespace platform::desktop
