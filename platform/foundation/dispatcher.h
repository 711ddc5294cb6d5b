#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/foundation/hresult.h"

namespace platform::foundation {

// The UI thread's work queue. Any thread may post; the UI thread runs the work in order. The headless
// side and tests drain it directly; the desktop side drains it from its main loop, which it learns
// about through the wake-up hook.
class ui_dispatcher {
public:
    using work = std::function<void()>;

    // The process's one UI dispatcher. The thread that first drains it is its UI thread.
    static ui_dispatcher& main();

    void post(work item);

    // Runs one queued item on the calling thread; false when none was queued.
    bool run_one();
    // Runs items until the queue is empty, including items queued meanwhile; answers how many ran.
    std::size_t run_pending();
    // Runs items, waiting for more to be posted, until `done` answers true.
    void run_until(std::function<bool()> const& done);
    // The same with a bound: answers false when `done` was still false after `timeout`.
    bool run_until(std::function<bool()> const& done, std::chrono::milliseconds timeout);

    std::size_t pending() const;
    bool has_thread_access() const noexcept;

    // Called (on the posting thread) whenever work is posted, so a main loop can wake up and drain.
    void set_wakeup(std::function<void()> wakeup);

    // What happens to an error that escapes a work item: the XAML application reports it as unhandled.
    // Without a handler the process fails fast.
    using error_handler = std::function<void(hresult code)>;
    void set_unhandled_error_handler(error_handler handler);

private:
    void run_item(work& item);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<work> queue_;
    std::function<void()> wakeup_;
    error_handler unhandled_;
    std::thread::id ui_thread_{};
};

}  // namespace platform::foundation
