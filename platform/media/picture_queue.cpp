/*
 * Holds decoded pictures in the order they were pushed and picks the one to show by turning an
 * instant of the time source into media time through the stored clock. Both ways of taking run
 * through one locked routine, which also settles the flags left by a flush or a clear. Callbacks
 * are copied under the lock and called after it is let go, so they may call back into the queue.
 */
#include "platform/media/picture_queue.h"

#include <limits>
#include <utility>

namespace platform::media {

bool picture_queue::below_capacity() const {
    std::lock_guard lock{mutex_};
    return waiting_.size() < capacity;
}

void picture_queue::push(timed_sample picture) {
    std::function<void(bool)> told;
    bool at_once;
    {
        std::lock_guard lock{mutex_};
        waiting_.push_back(std::move(picture));
        // Only a picture that finds the queue empty after a flush counts; one pushed behind it
        // waits its turn.
        at_once = show_next_ && waiting_.size() == 1;
        told = on_push_;
    }
    if (told) told(at_once);
}

void picture_queue::flush(bool show_next) {
    std::deque<timed_sample> gone;  // released outside the lock
    std::lock_guard lock{mutex_};
    gone.swap(waiting_);
    show_next_ = show_next;
}

void picture_queue::clear() {
    std::deque<timed_sample> gone;
    std::lock_guard lock{mutex_};
    gone.swap(waiting_);
    // Stays set until a take reports it, or until a later picture is taken and makes the report
    // needless.
    cleared_ = true;
}

void picture_queue::set_clock(clock_reading reading) {
    std::lock_guard lock{mutex_};
    clock_ = reading;
}

void picture_queue::drop_overtaken(std::int64_t media_time) {
    std::deque<timed_sample> gone;
    std::lock_guard lock{mutex_};
    if (show_next_) return;  // the first after a flush is always shown
    // The front goes only when its successor is due, so one picture is always left: with 0, 40000
    // and 80000 waiting at 50000, only 0 is dropped.
    while (waiting_.size() >= 2 && waiting_[1].info.timeMicroseconds <= media_time) {
        gone.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
        dropped_.fetch_add(1);
    }
}

void picture_queue::on_taken(std::function<void()> told) {
    std::lock_guard lock{mutex_};
    on_taken_ = std::move(told);
}

void picture_queue::on_push(std::function<void(bool)> told) {
    std::lock_guard lock{mutex_};
    on_push_ = std::move(told);
}

std::optional<picture_queue::change> picture_queue::take(std::int64_t time) { return taken(time); }

std::optional<picture_queue::change> picture_queue::take_next() { return taken(std::nullopt); }

std::optional<picture_queue::change> picture_queue::taken(std::optional<std::int64_t> time) {
    std::optional<change> taken;
    std::function<void()> told;
    {
        std::lock_guard lock{mutex_};
        // Read under the same lock as the pictures, so both belong to one moment.
        taken = take_locked(time ? std::optional{clock_.at_time(*time)} : std::nullopt);
        if (taken && !taken->cleared) told = on_taken_;
    }
    if (told) told();
    return taken;
}

std::optional<picture_queue::change> picture_queue::take_locked(std::optional<std::int64_t> media_time) {
    // A picture pushed since the clear takes precedence over reporting it.
    if (cleared_ && waiting_.empty()) {
        cleared_ = false;
        return change{true, {}};
    }
    if (waiting_.empty()) return std::nullopt;
    std::size_t due = 0;
    if (media_time && !show_next_) {
        // The latest picture whose time has come; none has come yet when the first one's has not.
        if (waiting_.front().info.timeMicroseconds > *media_time) return std::nullopt;
        while (due + 1 < waiting_.size() && waiting_[due + 1].info.timeMicroseconds <= *media_time) ++due;
    }
    // With 0, 40000 and 80000 waiting at 90000, `due` is 2: two are dropped and 80000 is shown.
    for (std::size_t i = 0; i < due; ++i) {
        waiting_.pop_front();
        dropped_.fetch_add(1);
    }
    change taken{false, std::move(waiting_.front())};
    waiting_.pop_front();
    cleared_ = false;
    show_next_ = false;
    shown_.fetch_add(1);
    return taken;
}

clock_reading picture_queue::clock() const {
    std::lock_guard lock{mutex_};
    return clock_;
}

bool picture_queue::empty() const {
    std::lock_guard lock{mutex_};
    return waiting_.empty();
}

std::optional<std::int64_t> picture_queue::next_due() const {
    std::lock_guard lock{mutex_};
    if (waiting_.empty()) return std::nullopt;
    if (show_next_) return std::numeric_limits<std::int64_t>::min();
    if (!clock_.running || clock_.rate <= 0) return std::nullopt;
    // At double rate, a picture 80000 ahead is due 40000 after `at`; an overdue one may give an
    // instant already past.
    std::int64_t ahead = waiting_.front().info.timeMicroseconds - clock_.media;
    return clock_.at + static_cast<std::int64_t>(static_cast<double>(ahead) / clock_.rate);
}

}  // namespace platform::media
