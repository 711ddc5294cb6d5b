#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

struct AVIOInterruptCB;

namespace quillmark {

// What ends a blocking libav operation: a deadline while one is armed, a seek that gives up a read,
// and the source closing. libav asks it through the interrupt callback from the thread that waits.
// cancel() and preempt() come from other threads (a Close, a seek) and all its state is atomic,
// but for what watch_progress() gives, which the waiting thread alone keeps.
class interrupt_state {
public:
    // How long opening may wait for the media, and how long a read may wait once it plays: a stream
    // that stalls is given time to come back before playback fails.
    static constexpr std::chrono::microseconds default_timeout{10'000'000};
    static constexpr std::chrono::microseconds default_stall_timeout{30'000'000};

    explicit interrupt_state(std::chrono::microseconds timeout = default_timeout,
                             std::chrono::microseconds stall_timeout = default_stall_timeout) noexcept
        : timeout_{timeout.count()}, stall_timeout_{stall_timeout.count()} {}
    interrupt_state(interrupt_state const&) = delete;
    interrupt_state& operator=(interrupt_state const&) = delete;

    // For AVFormatContext::interrupt_callback.
    AVIOInterruptCB callback() noexcept;

    // The caller's own limit, for opening and reading alike.
    void set_timeout(std::chrono::microseconds timeout) noexcept;
    // The next blocking operation has the timeout (or, while playing, the stall timeout) from now on.
    void arm() noexcept;
    void arm_for_stall() noexcept;
    // No deadline: the thread is not waiting on the media.
    void disarm() noexcept;
    // Ends what waits now and everything after: the source is closing.
    void cancel() noexcept;
    // Ends what waits now, until resume(): a seek came in.
    void preempt() noexcept { preempted_.store(true); }
    void resume() noexcept { preempted_.store(false); }

    std::chrono::microseconds timeout() const noexcept { return std::chrono::microseconds{timeout_.load()}; }
    std::chrono::microseconds stall_timeout() const noexcept {
        return std::chrono::microseconds{stall_timeout_.load()};
    }
    // Whether a deadline ended an operation since the media opened or last moved: what libav reads
    // after that (a partial packet, then an error that no longer asks the callback) comes of it.
    bool deadline_fired() const noexcept { return fired_.load(); }
    // The media moved elsewhere: earlier deadlines no longer explain what happens next.
    void forget_deadline() noexcept { fired_.store(false); }
    bool canceled() const noexcept { return canceled_.load(); }

    // How many bytes of the media have come in so far, asked on the thread that waits: a deadline
    // that fires while bytes still trickle in ended an answer that was too slow, not a silent one.
    void watch_progress(std::function<std::int64_t()> bytes_so_far);
    // Whether the last deadline that fired cut off bytes still coming.
    bool cut_off_trickle() const noexcept { return trickled_.load(); }
    bool interrupted() noexcept;

private:
    static int check(void* self) noexcept;

    using clock = std::chrono::steady_clock;
    static constexpr std::int64_t no_deadline = INT64_MAX;

    void arm_after(std::int64_t microseconds) noexcept;
    void follow_progress(clock::time_point now);

    std::atomic<std::int64_t> timeout_;                // microseconds
    std::atomic<std::int64_t> stall_timeout_;          // microseconds
    std::atomic<std::int64_t> deadline_{no_deadline};  // clock ticks
    std::atomic<bool> preempted_{false};
    std::atomic<bool> fired_{false};
    std::atomic<bool> canceled_{false};
    std::atomic<bool> trickled_{false};

    // Kept by the waiting thread alone.
    std::function<std::int64_t()> bytes_so_far_;
    std::int64_t bytes_seen_ = 0;
    clock::time_point last_progress_{};
    clock::duration trickle_window_{};
};

}  // namespace quillmark
