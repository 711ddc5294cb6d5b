/*
 * Hands over only the newest picture, with no queue. Each put or clear replaces it and raises a
 * counter, which take compares with the reader's own, so a slow reader skips pictures. A separate
 * mutex guards the process-wide pointer to the current slot.
 */
#include "platform/desktop/video_frame_slot.h"

#include <utility>

namespace platform::desktop {

namespace {

std::mutex current_mutex;
std::weak_ptr<video_frame_slot> current_slot;

}  // namespace

std::uint8_t const* video_frame_slot::picture::bytes() const {
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    if (!sample || info.width <= 0 || info.height <= 0 || info.stride < info.width * 4 || info.stride % 4 != 0)
        return nullptr;
    // With width 3, height 2 and stride 16, at least 32 bytes are needed.
    if (foundation::failed(sample->GetData(&data, &size)) ||
        size < static_cast<std::size_t>(info.stride) * static_cast<std::size_t>(info.height))
        return nullptr;
    return data;
}

void video_frame_slot::area_size(std::int32_t width, std::int32_t height) {
    std::lock_guard lock{mutex_};
    width_ = width;
    height_ = height;
}

void video_frame_slot::size(std::int32_t& width, std::int32_t& height) const {
    std::lock_guard lock{mutex_};
    width = width_;
    height = height_;
}

void video_frame_slot::put(foundation::com_ptr<media::IMediaStreamSample> sample, media::SampleInfo const& info) {
    picture old;  // released outside the lock
    std::lock_guard lock{mutex_};
    old = std::exchange(latest_, picture{std::move(sample), info});
    ++generation_;
}

void video_frame_slot::clear() {
    // Declared before the lock, so destroyed after it: the sample's release never runs with the
    // mutex held.
    picture old;
    std::lock_guard lock{mutex_};
    old = std::exchange(latest_, picture{});
    ++generation_;
}

bool video_frame_slot::take(std::uint64_t& seen, picture& latest) const {
    std::lock_guard lock{mutex_};
    // A reader starting at 0 gets nothing until the first put or clear.
    if (seen == generation_) return false;
    seen = generation_;
    latest = latest_;
    return true;
}

void video_frame_slot::show_in(std::shared_ptr<video_frame_slot> const& slot) {
    std::lock_guard lock{current_mutex};
    current_slot = slot;
}

std::shared_ptr<video_frame_slot> video_frame_slot::current() {
    std::lock_guard lock{current_mutex};
    // Null before show_in, or once the slot's last owner is gone.
    return current_slot.lock();
}

}  // namespace platform::desktop
