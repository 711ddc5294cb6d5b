#pragma once

#include "platform/foundation/foundation.h"

namespace platform::media {

using namespace platform::foundation;

// A source of media that the media element can play. Media-source components hand these out; the
// playback engine learns what a source offers through the interfaces it also implements.
struct IMediaSource : virtual IInspectable {
    static constexpr guid iid = parse_guid("BF134A10-5295-4CAA-8D36-5A5EF2EC374F");

protected:
    ~IMediaSource() = default;
};

}  // namespace platform::media
