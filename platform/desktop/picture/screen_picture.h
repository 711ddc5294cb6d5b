#pragma once

#include <cstdint>

#include "platform/media/media_stream_source.h"

namespace platform::desktop {

// A picture as the media area shows it: a decoded sample and what it is. Without a sample, black.
struct screen_picture {
    foundation::com_ptr<media::IMediaStreamSample> sample;
    media::SampleInfo info;

    // The picture's BGRA rows when its bytes are whole and rows are whole 32-bit words; else null.
    // The first ask of a picture resized ahead turns it from its 4:2:0 form into BGRA, on the thread
    // that asks: on the desktop the UI thread, inside the frame callback that shows it.
    std::uint8_t const* bytes() const;
};

}  // namespace platform::desktop
