#include "components/quillmark/convert/picture_orientation.h"

#include <cmath>
#include <cstdlib>

namespace quillmark {

// A point (x, y) of the coded picture is shown at (a x + c y, b x + d y), with y downwards, where a b
// and c d are the matrix's first two rows. The four signs and which pair carries the picture tell
// where each edge of the picture goes.
picture_orientation orientation_of(std::int32_t const* matrix) noexcept {
    double a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    if (std::abs(a) + std::abs(d) >= std::abs(b) + std::abs(c)) {
        // Rows stay rows: each axis either kept or reversed.
        bool left_right = a < 0, top_bottom = d < 0;
        if (left_right && top_bottom) return {180, false};
        if (top_bottom) return {180, true};
        return {0, left_right};
    }
    // Rows become columns: a quarter turn clockwise sends x down (b > 0) and y to the left (c < 0).
    if (b > 0 && c < 0) return {90, false};
    if (b < 0 && c > 0) return {270, false};
    return {b > 0 ? 90 : 270, true};
}

}  // namespace quillmark
