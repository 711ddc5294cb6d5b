/*
 * Hands out a picture's BGRA bytes only when its described layout and the sample's size agree.
 */
#include "platform/desktop/picture/screen_picture.h"

namespace platform::desktop {

std::uint8_t const* screen_picture::bytes() const {
    std::uint8_t const* data = nullptr;
    std::size_t size = 0;
    if (!sample || info.width <= 0 || info.height <= 0 || info.stride < info.width * 4 || info.stride % 4 != 0)
        return nullptr;
    // A height of 1080 with a stride of 7680 needs 8,294,400 bytes.
    if (foundation::failed(sample->GetData(&data, &size)) ||
        size < static_cast<std::size_t>(info.stride) * static_cast<std::size_t>(info.height))
        return nullptr;
    return data;
}

}  // namespace platform::desktop
