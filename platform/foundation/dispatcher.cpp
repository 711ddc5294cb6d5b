/*
 * Queues work from any thread and runs it in posting order on the thread that drains the queue.
 * post() appends under the mutex, then notifies the condition variable that run_until() waits on
 * and calls the wake-up hook if there is one. Draining goes through run_one(), which runs an item
 * with the mutex released, so the item may itself post or drain.
 */
#include "platform/foundation/dispatcher.h"

#include "platform/foundation/error.h"
#include "platform/foundation/process.h"

namespace platform::foundation {

ui_dispatcher& ui_dispatcher::main() {
    static ui_dispatcher instance;
    return instance;
}

void ui_dispatcher::post(work item) {
    std::function<void()> wakeup;
    {
        std::lock_guard lock{mutex_};
        queue_.push_back(std::move(item));
        // Copied here and called after unlocking, since a hook that calls back into the dispatcher
        // would otherwise block on the mutex.
        wakeup = wakeup_;
    }
    posted_.notify_all();
    if (wakeup) wakeup();
}

bool ui_dispatcher::run_one() {
    work item;
    {
        std::lock_guard lock{mutex_};
        // The first call claims the UI thread even if the queue turns out to be empty.
        if (ui_thread_ == std::thread::id{}) ui_thread_ = std::this_thread::get_id();
        if (queue_.empty()) return false;
        item = std::move(queue_.front());
        queue_.pop_front();
    }
    run_item(item);
    return true;
}

void ui_dispatcher::run_item(work& item) {
    try {
        item();
    } catch (...) {
        hresult code = to_hresult();
        error_handler handler;
        {
            std::lock_guard lock{mutex_};
            handler = unhandled_;
        }
        if (handler) {
            handler(code);
        } else {
            RoFailFastWithErrorContext(code);
        }
    }
}

std::size_t ui_dispatcher::run_pending() {
    std::size_t ran = 0;
    while (run_one()) ++ran;
    return ran;
}

void ui_dispatcher::run_until(std::function<bool()> const& done) {
    while (!done()) {
        if (run_one()) continue;
        std::unique_lock lock{mutex_};
        // The predicate catches an item posted between the failed run_one() and this wait. Because
        // done is asked again only once something is queued, a change to it from another thread
        // has to be followed by a post.
        posted_.wait(lock, [&] { return !queue_.empty(); });
    }
}

bool ui_dispatcher::run_until(std::function<bool()> const& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (run_one()) continue;
        std::unique_lock lock{mutex_};
        // The deadline matters only while the queue is empty; queued items keep running past it.
        // On timeout done is asked once more, so a condition met without a post still counts.
        if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return done();
    }
    return true;
}

std::size_t ui_dispatcher::pending() const {
    std::lock_guard lock{mutex_};
    return queue_.size();
}

bool ui_dispatcher::has_thread_access() const noexcept {
    std::lock_guard lock{mutex_};
    // Until a thread has drained the queue, every thread is granted access.
    return ui_thread_ == std::thread::id{} || ui_thread_ == std::this_thread::get_id();
}

void ui_dispatcher::set_wakeup(std::function<void()> wakeup) {
    std::lock_guard lock{mutex_};
    wakeup_ = std::move(wakeup);
}

void ui_dispatcher::set_unhandled_error_handler(error_handler handler) {
    std::lock_guard lock{mutex_};
    unhandled_ = std::move(handler);
}

}  // namespace platform::foundation
