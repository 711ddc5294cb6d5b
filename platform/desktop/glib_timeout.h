#pragma once

#include <glib.h>

#include <functional>

namespace platform::desktop {

// A timeout on GLib's main context that goes with its owner: stopping it, starting it anew or
// destroying it removes the source still pending. A one-time timeout is no longer pending when its
// function runs, which may start it again or destroy its owner; one that repeats runs its function
// until that answers false or it is stopped. UI thread only.
class glib_timeout {
public:
    glib_timeout() noexcept = default;
    glib_timeout(glib_timeout const&) = delete;
    glib_timeout& operator=(glib_timeout const&) = delete;
    ~glib_timeout() { stop(); }

    // Calls `due` once, `milliseconds` from now.
    void once_after_ms(guint milliseconds, std::function<void()> due);
    // Calls `due` once, `seconds` from now, on GLib's timer of whole seconds, which wakes the
    // process once for all that fall due about together.
    void once_after_seconds(guint seconds, std::function<void()> due);
    // Calls `tick` every `milliseconds` while it answers true.
    void every_ms(guint milliseconds, std::function<bool()> tick);

    void stop() noexcept;
    bool pending() const noexcept { return id_ != 0; }

private:
    struct source;
    static gboolean on_due(gpointer data) noexcept;
    static void on_gone(gpointer data) noexcept;
    void started(guint id, source* state) noexcept;

    guint id_ = 0;
    source* source_ = nullptr;  // freed by GLib with the source, after a running call returns
};

}  // namespace platform::desktop
