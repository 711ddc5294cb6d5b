/*
 * Decides whether a waiting libav call must stop: libav polls check, which asks interrupted.
 * Arming stores an absolute steady-clock time, disarming a sentinel, and cancelling a flag that
 * nothing here clears.
 */
#include "components/quillmark/interrupt.h"

#include "components/quillmark/libav.h"

namespace quillmark {

// libav keeps the raw pointer, so this object must outlive each context given the callback.
AVIOInterruptCB interrupt_state::callback() noexcept { return AVIOInterruptCB{&interrupt_state::check, this}; }

void interrupt_state::set_timeout(std::chrono::microseconds timeout) noexcept {
    timeout_.store(timeout.count());
    stall_timeout_.store(timeout.count());
}

void interrupt_state::arm_after(std::int64_t microseconds) noexcept {
    deadline_.store((clock::now() + std::chrono::microseconds{microseconds}).time_since_epoch().count());
}

void interrupt_state::arm() noexcept { arm_after(timeout_.load()); }

void interrupt_state::arm_for_stall() noexcept { arm_after(stall_timeout_.load()); }

void interrupt_state::disarm() noexcept { deadline_.store(no_deadline); }

void interrupt_state::cancel() noexcept { canceled_.store(true); }

bool interrupt_state::interrupted() noexcept {
    if (canceled_.load() || preempted_.load()) return true;
    std::int64_t deadline = deadline_.load();
    if (deadline != no_deadline && clock::now().time_since_epoch().count() >= deadline) {
        // Outlasts disarm, so a caller can still learn why the operation failed; a cancel returns
        // earlier and leaves it alone.
        fired_.store(true);
        return true;
    }
    return false;
}

int interrupt_state::check(void* self) noexcept { return static_cast<interrupt_state*>(self)->interrupted() ? 1 : 0; }

}  // namespace quillmark
