#include "oriented_clip.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace clips {

namespace {

// Where the matrix starts in a track header box, counted from its four-letter type: version and
// flags, then the times, track number and duration (32 or 64 bits each by version), eight reserved
// bytes, the layer, the alternate group, the volume and two reserved bytes.
std::size_t matrix_offset(std::uint8_t version) { return version == 1 ? 56 : 44; }

}  // namespace

std::filesystem::path oriented_clip(orientation_matrix matrix) {
    std::string name = "oriented-" + std::to_string(matrix.clockwise) + (matrix.flip_left_right ? "-h" : "") +
                       (matrix.flip_top_bottom ? "-v" : "") + ".mp4";
    std::filesystem::path out = folder() / name;
    if (std::filesystem::exists(out)) return out;

    std::ifstream in{path("quarters.mp4"), std::ios::binary};
    std::string bytes{std::istreambuf_iterator<char>{in}, {}};
    std::size_t box = bytes.find("tkhd");
    if (box == std::string::npos || bytes.find("tkhd", box + 4) != std::string::npos) return {};
    std::size_t at = box + matrix_offset(static_cast<std::uint8_t>(bytes[box + 4]));
    if (at + 36 > bytes.size()) return {};

    std::int32_t numbers[9];
    av_display_rotation_set(numbers, matrix.clockwise);
    av_display_matrix_flip(numbers, matrix.flip_left_right, matrix.flip_top_bottom);
    for (int i = 0; i < 9; ++i) {
        auto value = static_cast<std::uint32_t>(numbers[i]);
        for (int byte = 0; byte < 4; ++byte)
            bytes[at + static_cast<std::size_t>(i) * 4 + byte] = static_cast<char>(value >> (24 - 8 * byte));
    }
    std::filesystem::path made = folder() / (name + ".part");
    std::ofstream{made, std::ios::binary} << bytes;
    std::filesystem::rename(made, out);
    return out;
}

}  // namespace clips
