#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>

namespace platform::desktop {

// Wakes the UI thread at an instant of the monotonic clock, to the microsecond: when the next picture
// is due. Unlike GTK's frame clock it does not run at the screen's rate whatever the video's, so a
// 30-frame video costs 30 wake-ups a second and GDK's per-frame work only for the frames it shows.
class frame_timer {
public:
    explicit frame_timer(std::function<void(std::int64_t now)> due);
    frame_timer(frame_timer const&) = delete;
    frame_timer& operator=(frame_timer const&) = delete;
    ~frame_timer();

    // Called at (or just after) this g_get_monotonic_time() instant; replaces the time set before.
    void at(std::int64_t when);
    void stop();

private:
    struct source;
    source* source_;
    std::function<void(std::int64_t)> due_;
};

}  // namespace platform::desktop
