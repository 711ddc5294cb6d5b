#pragma once

#include <cstdint>

namespace quillmark {

// How a stream's pictures are shown: turned clockwise by `rotation` degrees (0, 90, 180 or 270), then,
// when `mirrored`, flipped left to right. Together these make the eight ways a display matrix can
// place a picture (a flip top to bottom is a half turn and a mirror).
struct picture_orientation {
    int rotation = 0;
    bool mirrored = false;

    bool upright() const noexcept { return rotation == 0 && !mirrored; }
    bool quarter_turned() const noexcept { return rotation == 90 || rotation == 270; }
    bool operator==(picture_orientation const&) const = default;
};

// The orientation a display matrix (libav's nine 16.16 and 2.30 numbers, as in an MP4 track header)
// says; a matrix that turns by another angle is taken at the nearest quarter turn.
picture_orientation orientation_of(std::int32_t const* matrix) noexcept;

}  // namespace quillmark
