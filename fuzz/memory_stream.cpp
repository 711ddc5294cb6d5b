/*
 * Serves a byte vector through calls that report by hresult; the mutex guards the position, the
 * one field that changes after construction.
 */
#include "fuzz/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace fuzzing {

hresult memory_stream::Size(std::uint64_t* size) noexcept {
    if (!size) return E_POINTER;
    *size = announced_;
    return S_OK;
}

hresult memory_stream::Position(std::uint64_t* position) noexcept {
    if (!position) return E_POINTER;
    std::lock_guard lock{mutex_};
    *position = position_;
    return S_OK;
}

hresult memory_stream::Seek(std::uint64_t position) noexcept {
    std::lock_guard lock{mutex_};
    position_ = position;
    return S_OK;
}

hresult memory_stream::Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept {
    if (!read || (!buffer && count > 0)) return E_POINTER;
    std::lock_guard lock{mutex_};
    // Seek takes any position, so one past the end needs its own zero: the unsigned subtraction
    // would wrap. With 10 bytes and position 8, a count of 4 takes 2; at position 12 it takes 0.
    std::uint64_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    auto taken = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, left));
    if (taken > 0) std::memcpy(buffer, bytes_.data() + position_, taken);
    position_ += taken;
    *read = taken;
    return S_OK;
}

hresult memory_stream::CanRead(bool* value) noexcept {
    if (!value) return E_POINTER;
    *value = true;
    return S_OK;
}

}  // namespace fuzzing
