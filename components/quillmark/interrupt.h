#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

struct AVIOInterruptCB;

namespace quillmark {

// What ends a blocking libav operation: a deadline while one is armed, and the source closing. libav
// asks it through the interrupt callback from the thread that waits.
class interrupt_state {
public:
    static constexpr std::chrono::microseconds default_timeout{10'000'000};

    explicit interrupt_state(std::chrono::microseconds timeout) noexcept : timeout_{timeout} {}
    interrupt_state(interrupt_state const&) = delete;
    interrupt_state& operator=(interrupt_state const&) = delete;

    // For AVFormatContext::interrupt_callback.
    AVIOInterruptCB callback() noexcept;

    // The next blocking operation has the timeout from now on.
    void arm() noexcept;
    // No deadline: the thread is not waiting on the media.
    void disarm() noexcept;
    // Ends what waits now and everything after: the source is closing.
    void cancel() noexcept;

    std::chrono::microseconds timeout() const noexcept { return timeout_; }
    // Whether a deadline ended an operation since the media opened or last moved: what libav reads
    // after that (a partial packet, then an error that no longer asks the callback) comes of it.
    bool deadline_fired() const noexcept { return fired_.load(); }
    // The media moved elsewhere: earlier deadlines no longer explain what happens next.
    void forget_deadline() noexcept { fired_.store(false); }
    bool canceled() const noexcept { return canceled_.load(); }
    bool interrupted() noexcept;

private:
    static int check(void* self) noexcept;

    using clock = std::chrono::steady_clock;
    static constexpr std::int64_t no_deadline = INT64_MAX;

    std::chrono::microseconds timeout_;
    std::atomic<std::int64_t> deadline_{no_deadline};  // clock ticks
    std::atomic<bool> fired_{false};
    std::atomic<bool> canceled_{false};
};

}  // namespace quillmark
