#pragma once

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

// The UI dispatcher on GLib's main context: a source that is ready while work is queued and runs it
// on the main loop, and a wake-up hook through which a post from any thread makes the context look
// again. Asynchronous operations therefore complete on the GTK main loop.
class dispatcher_source {
public:
    dispatcher_source();
    dispatcher_source(dispatcher_source const&) = delete;
    dispatcher_source& operator=(dispatcher_source const&) = delete;
    ~dispatcher_source();

private:
    GSource* source_;
};

}  // namespace platform::desktop
