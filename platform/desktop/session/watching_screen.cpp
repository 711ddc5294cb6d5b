#include "platform/desktop/session/watching_screen.h"

#include "platform/desktop/window_lookups.h"
#include "platform/foundation/translation.h"

namespace platform::desktop {

namespace {

GtkWindow* window_of(GtkWidget* widget) {
    GtkRoot* root = gtk_widget_get_root(widget);
    return root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

}  // namespace

watching_screen::watching_screen(GtkWidget* area) : area_{area}, click_{gtk_gesture_click_new()} {
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(click_));
    pressed_ = connect<&watching_screen::on_pressed>(click_, "pressed", this);
}

void watching_screen::follow(media::MediaElementState state, bool hasVideo) {
    // Only moving pictures need the screen: sound plays on with the screen blanked. A wait for data
    // is part of watching.
    bool playing = state == media::MediaElementState::Playing || state == media::MediaElementState::Buffering;
    if (playing && hasVideo)
        awake_.hold(window_of(area_), foundation::translated("Playing video"));
    else
        awake_.release();
}

void watching_screen::on_pressed(gint presses, double, double) {
    gtk_widget_grab_focus(area_);
    if (presses != 2) return;
    if (GtkWindow* window = window_of(area_)) toggle_fullscreen(window);
}

}  // namespace platform::desktop
