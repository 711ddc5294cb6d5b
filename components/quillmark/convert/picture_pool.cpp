/*
 * Recycles picture buffers of one size at a time: the size last asked of take decides what
 * give_back keeps, and both check it under the same mutex.
 */
#include "components/quillmark/convert/picture_pool.h"

#include <utility>

namespace quillmark {

std::unique_ptr<std::uint8_t[]> picture_pool::take(std::size_t size) {
    std::vector<std::unique_ptr<std::uint8_t[]>> stale;  // freed outside the lock
    {
        std::lock_guard lock{mutex_};
        if (size_ != size) {
            stale.swap(kept_);  // a new size: those kept fit no picture to come
            size_ = size;
        } else if (!kept_.empty()) {
            auto buffer = std::move(kept_.back());
            kept_.pop_back();
            return buffer;
        }
    }
    // Allocated with the lock already released, and left uninitialised.
    return std::make_unique_for_overwrite<std::uint8_t[]>(size + write_slack);
}

void picture_pool::give_back(std::unique_ptr<std::uint8_t[]> buffer, std::size_t size) noexcept {
    std::unique_ptr<std::uint8_t[]> freed;  // freed outside the lock
    std::lock_guard lock{mutex_};
    // A buffer of the former size can come back after take has moved on: with size_ now 200, one
    // of 100 is freed.
    if (size == size_ && kept_.size() < most_kept)
        kept_.push_back(std::move(buffer));
    else
        freed = std::move(buffer);
}

std::size_t picture_pool::kept() const {
    std::lock_guard lock{mutex_};
    return kept_.size();
}

}  // namespace quillmark
