#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The time playback runs on, in microseconds: the steady clock, or a time a test moves by hand, so
// that what only a clock shows can be tested without waiting for it.
namespace platform::media {

// `now` is asked from any thread; `deadline_for` by the playback thread; `watch` by whoever follows the
// time, and its `moved` is called on the thread that moved the time.
class time_source {
public:
    virtual ~time_source() = default;

    virtual std::int64_t now() noexcept = 0;
    // The real instant to wake at for `time` to have come: for a time that is moved by hand, a while
    // from now, as it wakes its watchers when it moves.
    virtual std::chrono::steady_clock::time_point deadline_for(std::int64_t time) noexcept = 0;
    // `moved` is called whenever the time is moved by hand, for as long as the answer is held.
    virtual std::shared_ptr<void> watch(std::function<void()> moved) = 0;
};

// The steady clock (CLOCK_MONOTONIC, which GTK's frame times also count in).
std::shared_ptr<time_source> steady_time();

// A time that stands still until a test moves it. Held by shared pointers: what watches it may
// outlive the test's own reference.
class manual_time final : public time_source, public std::enable_shared_from_this<manual_time> {
public:
    explicit manual_time(std::int64_t start = 1'000'000) : now_{start} {}

    std::int64_t now() noexcept override;
    std::chrono::steady_clock::time_point deadline_for(std::int64_t time) noexcept override;
    std::shared_ptr<void> watch(std::function<void()> moved) override;

    // Moves the time on and tells every watcher, on the calling thread.
    void advance(std::chrono::microseconds by);

private:
    struct watcher {
        std::uint64_t id;
        std::function<void()> moved;
    };

    std::mutex mutex_;
    std::int64_t now_;
    // Held while watchers are called, so that a watcher whose answer was let go is not called again.
    std::recursive_mutex calling_;
    std::vector<watcher> watchers_;
    std::uint64_t next_id_ = 0;
};

}  // namespace platform::media
