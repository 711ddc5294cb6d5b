#pragma once

#include "platform/desktop/gtk_ptr.h"
#include "platform/desktop/session/idle_inhibit.h"
#include "platform/media/media_element.h"

namespace platform::desktop {

// What watching takes of the screen: it is kept from blanking while video plays, and a double click
// on the media area toggles the window's full screen. A click also gives the area the focus.
class watching_screen {
public:
    explicit watching_screen(GtkWidget* area);
    watching_screen(watching_screen const&) = delete;
    watching_screen& operator=(watching_screen const&) = delete;

    void follow(media::MediaElementState state, bool hasVideo);

private:
    void on_pressed(gint presses, double x, double y);

    GtkWidget* area_;
    idle_inhibit awake_;
    GtkGesture* click_;  // owned by the area
    signal_connection pressed_;
};

}  // namespace platform::desktop
