#pragma once

#include <gtk/gtk.h>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

// Tells the platform how tall the display's tallest monitor is, in device pixels, now and each
// time the monitors change, so that media with pictures of several sizes is chosen to fit. Forgets
// it again when it goes.
class screen_height_watch {
public:
    explicit screen_height_watch(GdkDisplay* display);
    ~screen_height_watch();
    screen_height_watch(screen_height_watch const&) = delete;
    screen_height_watch& operator=(screen_height_watch const&) = delete;

private:
    void on_monitors_changed(guint position, guint removed, guint added);
    void tell();

    GListModel* monitors_;  // the display's
    signal_connection changed_;
};

}  // namespace platform::desktop
