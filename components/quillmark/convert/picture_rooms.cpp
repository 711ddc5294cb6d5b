/*
 * Hands out byte buffers and keeps returned ones for reuse, holding a single size at any moment; a
 * take of another size empties the store.
 */
#include "components/quillmark/convert/picture_rooms.h"

#include <utility>

namespace quillmark {

std::unique_ptr<std::uint8_t[]> picture_rooms::take(std::size_t size) {
    std::vector<std::unique_ptr<std::uint8_t[]>> stale;  // freed outside the lock
    {
        std::lock_guard lock{mutex_};
        if (size_ != size) {
            stale.swap(rooms_);  // a new size: those kept fit no picture to come
            size_ = size;
        } else if (!rooms_.empty()) {
            // The room returned last goes out first, its old bytes still in it.
            auto room = std::move(rooms_.back());
            rooms_.pop_back();
            return room;
        }
    }
    return std::make_unique_for_overwrite<std::uint8_t[]>(size + write_slack);
}

void picture_rooms::give_back(std::unique_ptr<std::uint8_t[]> room, std::size_t size) noexcept {
    // Declared before the lock, so it is destroyed after the mutex is released.
    std::unique_ptr<std::uint8_t[]> freed;  // freed outside the lock
    std::lock_guard lock{mutex_};
    if (size == size_ && rooms_.size() < most_kept)
        rooms_.push_back(std::move(room));
    else
        freed = std::move(room);
}

std::size_t picture_rooms::kept() const {
    std::lock_guard lock{mutex_};
    return rooms_.size();
}

}  // namespace quillmark
