#pragma once

#include "platform/desktop/chrome/queue_list.h"
#include "platform/desktop/presenters/presenter.h"

namespace platform::desktop {

// SplitView: a narrow strip with the pane toggle, the pane, and the content beside it. IsPaneOpen
// shows and hides the pane; the toggle sets IsPaneOpen, so the user can bring the pane back after
// the page closed it. Every display mode shows the strip and places the pane inline. In full screen
// only the content shows: neither the strip nor the pane. Below the page's own pane content lies
// the play queue's list.
class split_view_presenter final : public presenter {
public:
    explicit split_view_presenter(com_ptr<xaml::SplitView> const& control);

private:
    void changed(std::u16string_view property) override;
    void show_pane_state();
    void on_toggled();
    void on_mapped();
    void on_window_changed(GParamSpec* property);
    void show_fullscreen_state();

    com_ptr<xaml::SplitView> control_;
    GtkWidget* toggle_;
    GtkWidget* strip_;
    GtkWidget* stripSeparator_;
    GtkWidget* pane_;
    GtkWidget* pagePane_;  // the page's pane content, above the queue
    GtkWidget* separator_;
    GtkWidget* contentBox_;
    child_slot paneContent_;
    child_slot content_;
    queue_list queue_;
    signal_connection toggled_;
    signal_connection mapped_;
    signal_connection fullscreened_, resized_;  // of the window the split view is in
    bool fullscreen_ = false;
};

}  // namespace platform::desktop
