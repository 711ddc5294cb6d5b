#pragma once

#include <gtk/gtk.h>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

// Keeps the screen from blanking or locking while held: a GtkApplication inhibit cookie, given back
// when released or destroyed, so no path out of playback can leave the desktop kept awake.
class idle_inhibit {
public:
    idle_inhibit() noexcept = default;
    idle_inhibit(idle_inhibit const&) = delete;
    idle_inhibit& operator=(idle_inhibit const&) = delete;
    ~idle_inhibit() { release(); }

    bool held() const noexcept { return cookie_ != 0; }

    // Asks the window's application; a window without one (or a session that refuses) holds nothing.
    void hold(GtkWindow* window, char const* reason) {
        if (held() || !window) return;
        GtkApplication* application = gtk_window_get_application(window);
        if (!application) return;
        cookie_ = gtk_application_inhibit(application, window, GTK_APPLICATION_INHIBIT_IDLE, reason);
        if (cookie_) application_ = gobject_ptr<GtkApplication>::retain(application);
    }
    void release() noexcept {
        if (cookie_ && application_) gtk_application_uninhibit(application_.get(), cookie_);
        cookie_ = 0;
        application_.reset();
    }

private:
    gobject_ptr<GtkApplication> application_;
    guint cookie_ = 0;
};

}  // namespace platform::desktop
