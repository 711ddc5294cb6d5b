/*
 * Runs a callback at a set monotonic time through a GLib source whose ready time is the whole
 * schedule. at() and stop() move that time, the main loop dispatches once it has passed, and the
 * dispatch clears it before calling back, so each wake-up has to be asked for anew.
 */
#include "platform/desktop/picture/frame_timer.h"

#include <utility>

namespace platform::desktop {

struct frame_timer::source {
    GSource base;
};

namespace {

GSourceFuncs const timer_funcs = {nullptr,  // prepare: the ready time says when
                                  nullptr,  // check
                                  [](GSource*, GSourceFunc callback, gpointer data) -> gboolean {
                                      return callback ? callback(data) : G_SOURCE_CONTINUE;
                                  },
                                  nullptr,
                                  nullptr,
                                  nullptr};

}  // namespace

frame_timer::frame_timer(std::function<void(std::int64_t)> due)
    : source_{reinterpret_cast<source*>(g_source_new(const_cast<GSourceFuncs*>(&timer_funcs), sizeof(source)))},
      due_{std::move(due)} {
    g_source_set_priority(&source_->base, G_PRIORITY_HIGH_IDLE);  // as GTK's own frame clock
    g_source_set_callback(
        &source_->base,
        [](gpointer self) -> gboolean {
            auto* timer = static_cast<frame_timer*>(self);
            // Cleared before the call, not after it, so that a time the callback sets with at()
            // stands.
            g_source_set_ready_time(&timer->source_->base, -1);  // once, until set again
            timer->due_(g_get_monotonic_time());
            return G_SOURCE_CONTINUE;
        },
        this, nullptr);
    g_source_set_ready_time(&source_->base, -1);
    g_source_attach(&source_->base, nullptr);
}

frame_timer::~frame_timer() {
    // Both are needed: destroying takes the source off the main context, which ends calls with
    // this pointer, and the unref gives back the reference from g_source_new.
    g_source_destroy(&source_->base);
    g_source_unref(&source_->base);
}

void frame_timer::at(std::int64_t when) { g_source_set_ready_time(&source_->base, when); }

void frame_timer::stop() { g_source_set_ready_time(&source_->base, -1); }

}  // namespace platform::desktop
