#pragma once

#include "platform/desktop/chrome/frame_rate_counter.h"
#include "platform/desktop/chrome/player_keys.h"
#include "platform/desktop/presenters/presenter.h"
#include "platform/xaml/window.h"

namespace platform::desktop {

// The application's Window as a GtkApplicationWindow: its content is the root element's widget,
// with the frame-rate counter over it; Activate presents the window. The first time it shows,
// the focus goes to the first text entry (the address box), not to the first control.
//
// The player's keys (chrome/player_keys.h) live on the window, in the capture phase, so a focused
// button or menu item does not swallow them. While a text entry has the focus only Escape, the
// function keys and those with Ctrl (but Ctrl+V, its paste) act; an open menu keeps the arrows.
// The playback keys act on the first media element in the window's content. Each command is also
// a window action ("win.play-pause"), which the right-click menu on the picture activates.
//
// A file or a link dropped on the window opens as if typed into the address box.
class window_presenter {
public:
    window_presenter(GtkApplication* application, com_ptr<xaml::Window> element);
    window_presenter(window_presenter const&) = delete;
    window_presenter& operator=(window_presenter const&) = delete;
    ~window_presenter();

    GtkWindow* window() const noexcept { return GTK_WINDOW(window_.get()); }
    frame_rate_counter& counter() noexcept { return counter_; }
    // Does what the command's key does; false where there is nothing for it to act on.
    bool run(player_command command);
    // A dialog or the file chooser closed: the window is active again and the keyboard goes back to
    // the control it was on, or to the picture when that control is gone (in the closed pane).
    void take_keyboard_back();

private:
    void show_content();
    void activate();
    void remember_size();
    void type_address();
    void paste_address();
    gboolean on_key_pressed(guint keyval, guint keycode, GdkModifierType state);
    void on_right_click(int presses, double x, double y);
    gboolean on_drop(GValue const* value, double x, double y);
    gboolean on_close_request();

    com_ptr<xaml::Window> element_;
    gobject_ptr<GtkWidget> window_;
    gobject_ptr<GtkWidget> contentBox_;  // held: it outlives the window when the user closes that
    child_slot content_;
    frame_rate_counter counter_;
    bool shown_ = false;
    signal_connection keyPressed_;
    signal_connection dropped_;
    GtkDropTarget* dropTarget_ = nullptr;  // the window's, which owns it
    signal_connection rightClicked_;
    GtkWidget* menu_;  // the right-click menu, a popover on the content
    signal_connection closing_;
    std::size_t queueWatch_ = 0;  // keeps the menu's repeat mode with the queue's
};

}  // namespace platform::desktop
