#pragma once

#include "platform/desktop/frame_rate_counter.h"
#include "platform/desktop/presenter.h"
#include "platform/xaml/window.h"

namespace platform::desktop {

// The application's Window as a GtkApplicationWindow: its content is the root element's widget,
// with the frame-rate counter over it; Activate presents the window. The first time it shows,
// the focus goes to the first text entry (the address box), not to the first control.
class window_presenter {
public:
    window_presenter(GtkApplication* application, com_ptr<xaml::Window> element);
    window_presenter(window_presenter const&) = delete;
    window_presenter& operator=(window_presenter const&) = delete;
    ~window_presenter();

    GtkWindow* window() const noexcept { return GTK_WINDOW(window_.get()); }
    frame_rate_counter& counter() noexcept { return counter_; }

private:
    void show_content();
    void activate();

    com_ptr<xaml::Window> element_;
    gobject_ptr<GtkWidget> window_;
    gobject_ptr<GtkWidget> contentBox_;  // held: it outlives the window when the user closes that
    child_slot content_;
    frame_rate_counter counter_;
    bool shown_ = false;
};

}  // namespace platform::desktop
