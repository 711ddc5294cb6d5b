#include "platform/desktop/glib_timeout.h"

#include <utility>

#include "platform/desktop/gtk_ptr.h"

namespace platform::desktop {

struct glib_timeout::source {
    glib_timeout* owner;  // null once the owner let go of it
    bool repeats;
    std::function<bool()> tick;
};

void glib_timeout::once_after_ms(guint milliseconds, std::function<void()> due) {
    stop();
    auto* state = new source{this, false, [due = std::move(due)] { return due(), false; }};
    started(g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, &on_due, state, &on_gone), state);
}

void glib_timeout::once_after_seconds(guint seconds, std::function<void()> due) {
    stop();
    auto* state = new source{this, false, [due = std::move(due)] { return due(), false; }};
    started(g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, seconds, &on_due, state, &on_gone), state);
}

void glib_timeout::every_ms(guint milliseconds, std::function<bool()> tick) {
    stop();
    auto* state = new source{this, true, std::move(tick)};
    started(g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, &on_due, state, &on_gone), state);
}

void glib_timeout::started(guint id, source* state) noexcept {
    id_ = id;
    source_ = state;
}

void glib_timeout::stop() noexcept {
    if (!id_) return;
    source_->owner = nullptr;
    g_source_remove(std::exchange(id_, 0));
    source_ = nullptr;
}

gboolean glib_timeout::on_due(gpointer data) noexcept {
    auto* state = static_cast<source*>(data);
    // The owner no longer has the source: it may start another or go.
    auto let_go = [state] {
        if (!state->owner) return;
        state->owner->id_ = 0;
        state->owner->source_ = nullptr;
        state->owner = nullptr;
    };
    // A one-time timeout is over before its function runs, which may start it anew or destroy it.
    if (!state->repeats) let_go();
    bool again = false;
    try {
        again = state->tick();
    } catch (...) {
        report_current_exception();
    }
    if (!again) let_go();
    return again ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void glib_timeout::on_gone(gpointer data) noexcept { delete static_cast<source*>(data); }

}  // namespace platform::desktop
