#pragma once

#include <cstdint>

#include "platform/media/media_stream_source.h"

namespace platform::desktop {

// A picture as the media area shows it: a decoded sample and what it is. Without a sample, black.
struct screen_picture {
    foundation::com_ptr<media::IMediaStreamSample> sample;
    media::SampleInfo info;

    // The picture's BGRA rows when its bytes are whole and rows are whole 32-bit words; else null.
    std::uint8_t const* bytes() const;
};

}  // namespace platform::desktop
