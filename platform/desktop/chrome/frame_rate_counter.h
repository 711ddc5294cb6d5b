#pragma once

#include <cstdint>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

// DebugSettings.EnableFrameRateCounter: a small label over the window's corner, telling how many
// frames the window's frame clock drew in the last second.
class frame_rate_counter {
public:
    frame_rate_counter();
    frame_rate_counter(frame_rate_counter const&) = delete;
    frame_rate_counter& operator=(frame_rate_counter const&) = delete;
    ~frame_rate_counter();

    GtkWidget* widget() const noexcept { return label_.get(); }
    void enable(bool on);

private:
    static gboolean on_tick(GtkWidget* widget, GdkFrameClock* clock, gpointer self) noexcept;
    void tick(std::int64_t frameTime);

    gobject_ptr<GtkWidget> label_;
    guint tickId_ = 0;
    std::int64_t secondStart_ = 0;
    int frames_ = 0;
};

}  // namespace platform::desktop
