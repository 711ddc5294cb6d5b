/*
 * Decides, each time libav asks, whether a blocking operation must end. Arming stores a deadline;
 * the check compares the clock with it and samples the byte count on the way, so that a deadline
 * that fires also records whether data was still coming.
 */
#include "components/quillmark/open/interrupt.h"

#include <algorithm>

#include "components/quillmark/libav/libav.h"

namespace quillmark {

namespace {

// Bytes that came this shortly before a deadline fired (and within half the time it allowed) mean
// the media was still arriving.
constexpr std::int64_t trickle_window = 3'000'000;  // microseconds

}  // namespace

// The callback holds a bare pointer to this object, which must outlive every context that uses it.
AVIOInterruptCB interrupt_state::callback() noexcept { return AVIOInterruptCB{&interrupt_state::check, this}; }

// A deadline already armed stays as it is; the new limit counts from the next arming.
void interrupt_state::set_timeout(std::chrono::microseconds timeout) noexcept {
    timeout_.store(timeout.count());
    stall_timeout_.store(timeout.count());
}

void interrupt_state::arm_after(std::int64_t microseconds) noexcept {
    // A limit of 10 s gives a window of 3 s, one of 2 s a window of 1 s.
    trickle_window_ = std::chrono::microseconds{std::min(trickle_window, microseconds / 2)};
    deadline_.store((clock::now() + std::chrono::microseconds{microseconds}).time_since_epoch().count());
}

void interrupt_state::arm() noexcept { arm_after(timeout_.load()); }

void interrupt_state::arm_for_stall() noexcept { arm_after(stall_timeout_.load()); }

void interrupt_state::disarm() noexcept { deadline_.store(no_deadline); }

void interrupt_state::cancel() noexcept { canceled_.store(true); }

void interrupt_state::watch_progress(std::function<std::int64_t()> bytes_so_far) {
    bytes_so_far_ = std::move(bytes_so_far);
    bytes_seen_ = 0;
}

void interrupt_state::follow_progress(clock::time_point now) {
    if (!bytes_so_far_) return;
    std::int64_t bytes = bytes_so_far_();
    if (bytes != bytes_seen_) {
        bytes_seen_ = bytes;
        last_progress_ = now;
    }
}

bool interrupt_state::interrupted() noexcept {
    // Ending this way leaves `fired_` alone, so a seek or a close isn't taken for a timeout.
    if (canceled_.load() || preempted_.load()) return true;
    std::int64_t deadline = deadline_.load();
    if (deadline == no_deadline) return false;
    auto now = clock::now();
    follow_progress(now);
    if (now.time_since_epoch().count() < deadline) return false;
    trickled_.store(bytes_seen_ > 0 && now - last_progress_ < trickle_window_);
    fired_.store(true);
    return true;
}

int interrupt_state::check(void* self) noexcept { return static_cast<interrupt_state*>(self)->interrupted() ? 1 : 0; }

}  // namespace quillmark
