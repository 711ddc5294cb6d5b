#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace quillmark {

// How a decoded YUV picture's numbers become colours: the matrix its encoder used (one of swscale's
// SWS_CS_* values) and whether its numbers span the full 0-255 or the limited 16-235 range.
struct picture_colour {
    int matrix = 0;
    bool full_range = false;

    bool operator==(picture_colour const&) const = default;
};

// The matrix and range the stream tags the picture with. An untagged picture follows what other
// players do: HD sizes (at least 1280 wide or over 576 high) are BT.709, smaller ones BT.601. The
// `yuvj` formats are full range whatever they are tagged.
picture_colour colour_of(AVFrame const& frame) noexcept;

}  // namespace quillmark
