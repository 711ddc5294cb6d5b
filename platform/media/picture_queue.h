#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/media/media_stream_source.h"

namespace platform::media {

// Where playback is: at `media` (microseconds of the media) at the instant `at` of its time source,
// moving on with that time while it runs.
struct clock_reading {
    std::int64_t media = 0;
    std::int64_t at = 0;
    bool running = false;
    double rate = 1;  // media time per time of the source: the playback speed

    std::int64_t at_time(std::int64_t time) const noexcept {
        if (!running) return media;
        return media + (rate == 1 ? time - at : static_cast<std::int64_t>(static_cast<double>(time - at) * rate));
    }
};

struct timed_sample {
    com_ptr<IMediaStreamSample> sample;
    SampleInfo info;
};

// The few pictures decoded ahead of the screen, with the clock they are due on. The playback thread
// pushes them; whoever shows them takes, as the screen refreshes, the one due then, and the ones it
// overtook are dropped. What is taken is counted as shown: the taker shows everything it takes.
// Each call takes the queue's lock, so the two sides may be on any threads; the callbacks are set by
// whoever owns a side (on the UI thread) and are called with no lock held. The counts: any thread.
class picture_queue {
public:
    static constexpr std::size_t capacity = 3;

    // The playback thread's side.
    // Whether it holds fewer pictures than its capacity.
    bool below_capacity() const;
    void push(timed_sample picture);
    // Drops what waits. With `show_next`, the next picture pushed is shown at once, whatever its
    // time: the first picture after a seek or a start, also while paused.
    void flush(bool show_next);
    // Nothing is to be shown: what was is taken away.
    void clear();
    void set_clock(clock_reading reading);
    // Drops waiting pictures that a later one has overtaken at `media_time`, for a taker that has
    // stopped taking (a window that is hidden).
    void drop_overtaken(std::int64_t media_time);
    void count_dropped() noexcept { dropped_.fetch_add(1); }
    // Told on the taker's thread when a picture was taken, so that the queue can be filled again.
    void on_taken(std::function<void()> told);
    // Told on the pushing thread after each push, with whether the picture is to be shown at once
    // (the first after a flush): for takers that do not follow a screen, or that wake for it.
    void on_push(std::function<void(bool at_once)> told);

    // The taker's side.
    struct change {
        bool cleared = false;  // nothing to show
        timed_sample picture;
    };
    // What to show at the instant `time` of the clock's time source, when it changes: the latest
    // picture due by then.
    std::optional<change> take(std::int64_t time);
    // The next picture, due or not, for takers that show everything (as fast as decoding goes).
    std::optional<change> take_next();
    clock_reading clock() const;
    bool empty() const;
    // The instant of the clock's time source at which the next waiting picture is due: the smallest
    // value when it is to be shown at once; none when none waits or the clock stands still.
    std::optional<std::int64_t> next_due() const;

    std::uint64_t shown() const noexcept { return shown_.load(); }
    std::uint64_t dropped() const noexcept { return dropped_.load(); }

private:
    // Takes at the time source's instant `time`, or the next picture whatever its time.
    std::optional<change> taken(std::optional<std::int64_t> time);
    std::optional<change> take_locked(std::optional<std::int64_t> media_time);

    mutable std::mutex mutex_;
    std::deque<timed_sample> waiting_;
    bool cleared_ = false;
    bool show_next_ = true;
    clock_reading clock_;
    std::function<void()> on_taken_;
    std::function<void(bool)> on_push_;
    std::atomic<std::uint64_t> shown_{0}, dropped_{0};
};

}  // namespace platform::media
