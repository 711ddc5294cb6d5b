/*
 * Makes a copy of quarters.mp4 whose track matrix holds the asked turn and flips, named after them
 * and kept in the clips folder for later calls.
 */
#include "oriented_clip.h"

extern "C" {
#include <libavutil/display.h>
}

#include <array>
#include <cstdint>
#include <string>

#include "tests/support/mp4_track_matrix.h"

namespace clips {

std::filesystem::path oriented_clip(orientation_matrix matrix) {
    std::string name = "oriented-" + std::to_string(matrix.clockwise) + (matrix.flip_left_right ? "-h" : "") +
                       (matrix.flip_top_bottom ? "-v" : "") + ".mp4";
    std::filesystem::path out = folder() / name;
    if (std::filesystem::exists(out)) return out;
    std::array<std::int32_t, 9> numbers{};
    av_display_rotation_set(numbers.data(), matrix.clockwise);
    // Flips the matrix in place, so the rotation must have filled it first.
    av_display_matrix_flip(numbers.data(), matrix.flip_left_right, matrix.flip_top_bottom);
    // An empty path tells the caller that the copy failed.
    return test_support::with_track_matrix(path("quarters.mp4"), out, numbers) ? out : std::filesystem::path{};
}

}  // namespace clips
