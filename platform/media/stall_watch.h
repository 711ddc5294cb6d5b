#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::media {

// Tells when a blocking read has kept its thread waiting longer than a patience. The reading thread
// marks where each read begins and where it returned; a thread of the watch's own sleeps until the
// read in progress is older than the patience and then calls `stalled`, once for that read.
//
// `stalled` runs with the watch's lock held, so it cannot run once returned() has answered for its
// read: whatever it posts comes before what the reader posts after the read. It must not call back
// into the watch.
class stall_watch {
public:
    stall_watch(std::chrono::milliseconds patience, std::function<void()> stalled)
        : patience_{patience}, stalled_{std::move(stalled)}, thread_{[this] { watch(); }} {}
    stall_watch(stall_watch const&) = delete;
    stall_watch& operator=(stall_watch const&) = delete;
    // A read still in progress is no longer watched: the thread ends without waiting for it.
    ~stall_watch() {
        {
            std::lock_guard lock{mutex_};
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void begins() {
        bool idle;
        {
            std::lock_guard lock{mutex_};
            reading_ = true;
            reported_ = false;
            began_ = clock::now();
            idle = idle_;
        }
        // A watcher asleep until an earlier read's deadline looks at this read then; waking it for
        // every read would cost two thread switches per sample when reads come quickly.
        if (idle) wake_.notify_one();
    }

    // Whether `stalled` was called for the read that returned.
    bool returned() {
        std::lock_guard lock{mutex_};
        reading_ = false;
        return std::exchange(reported_, false);
    }

private:
    using clock = std::chrono::steady_clock;

    void watch() {
        std::unique_lock lock{mutex_};
        while (!quit_) {
            if (!reading_ || reported_) {
                idle_ = true;
                wake_.wait(lock, [&] { return quit_ || (reading_ && !reported_); });
                idle_ = false;
                continue;
            }
            auto deadline = began_ + patience_;
            if (clock::now() < deadline) {
                // A read that begins meanwhile has a later deadline: it is looked at when this one passed.
                wake_.wait_until(lock, deadline, [&] { return quit_; });
                continue;
            }
            reported_ = true;
            stalled_();
        }
    }

    std::chrono::milliseconds const patience_;
    std::function<void()> const stalled_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool reading_ = false;
    bool reported_ = false;  // stalled_ was called for the read in progress
    bool idle_ = false;      // the watcher waits for a read to begin
    clock::time_point began_{};

    std::thread thread_;
};

}  // namespace platform::media
