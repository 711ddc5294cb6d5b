/*
 * Provides two clocks behind one interface: the steady one, shared by its callers, and one that
 * changes only through advance(). A watcher stays registered while the handle from watch() lives,
 * and advance() first moves the time, then calls the watchers. Where both locks are needed,
 * calling_ is taken before mutex_; the reverse order could deadlock.
 */
#include "platform/media/time_source.h"

#include <algorithm>

namespace platform::media {

namespace {

using namespace std::chrono_literals;

// How long a playback thread on a time moved by hand sleeps at most: the watchers wake it sooner.
constexpr auto manual_poll = 50ms;

class steady final : public time_source {
public:
    std::int64_t now() noexcept override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::chrono::steady_clock::time_point deadline_for(std::int64_t time) noexcept override {
        // Inverts now(): both count from the steady clock's own epoch, so no offset is needed.
        return std::chrono::steady_clock::time_point{std::chrono::microseconds{time}};
    }
    std::shared_ptr<void> watch(std::function<void()>) override { return nullptr; }  // it is never moved
};

}  // namespace

std::shared_ptr<time_source> steady_time() {
    static auto const shared = std::make_shared<steady>();
    return shared;
}

std::int64_t manual_time::now() noexcept {
    std::lock_guard lock{mutex_};
    return now_;
}

std::chrono::steady_clock::time_point manual_time::deadline_for(std::int64_t) noexcept {
    // The requested time is ignored, since real time cannot tell when a time moved by hand will
    // come.
    return std::chrono::steady_clock::now() + manual_poll;
}

std::shared_ptr<void> manual_time::watch(std::function<void()> moved) {
    std::uint64_t id;
    {
        std::lock_guard calling{calling_};
        std::lock_guard lock{mutex_};
        id = next_id_++;
        watchers_.push_back({id, std::move(moved)});
    }
    // The handle holds a null pointer, so it tests false, yet its deleter still runs and
    // unregisters the watcher. The weak reference lets the handle outlive the time without keeping
    // it alive.
    return std::shared_ptr<void>{nullptr, [self = weak_from_this(), id](void*) {
                                     auto time = self.lock();
                                     if (!time) return;
                                     std::lock_guard calling{time->calling_};
                                     std::lock_guard lock{time->mutex_};
                                     std::erase_if(time->watchers_, [id](watcher const& w) { return w.id == id; });
                                 }};
}

void manual_time::advance(std::chrono::microseconds by) {
    std::lock_guard calling{calling_};
    std::vector<watcher> told;
    {
        std::lock_guard lock{mutex_};
        now_ += by.count();
        told = watchers_;
    }
    // Called with mutex_ free, so a watcher may ask now(). It may also register or release a
    // handle: calling_ is recursive, and the loop runs over a copy.
    for (auto const& w : told) w.moved();
}

}  // namespace platform::media
