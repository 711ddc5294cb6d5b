#include "tests/support/mp4_track_matrix.h"

#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

namespace {

// Where the matrix starts in a track header box, counted from its four-letter type: version and
// flags, then the times, track number and duration (32 or 64 bits each by version), eight reserved
// bytes, the layer, the alternate group, the volume and two reserved bytes.
std::size_t matrix_offset(std::uint8_t version) { return version == 1 ? 56 : 44; }

}  // namespace

bool with_track_matrix(std::filesystem::path const& in, std::filesystem::path const& out,
                       std::array<std::int32_t, 9> const& matrix) {
    std::ifstream source{in, std::ios::binary};
    std::string bytes{std::istreambuf_iterator<char>{source}, {}};
    std::size_t box = bytes.find("tkhd");
    if (box == std::string::npos || bytes.find("tkhd", box + 4) != std::string::npos) return false;
    std::size_t at = box + matrix_offset(static_cast<std::uint8_t>(bytes[box + 4]));
    if (at + 36 > bytes.size()) return false;
    for (std::size_t i = 0; i < 9; ++i) {
        auto value = static_cast<std::uint32_t>(matrix[i]);
        for (std::size_t byte = 0; byte < 4; ++byte)
            bytes[at + i * 4 + byte] = static_cast<char>(value >> (24 - 8 * byte));
    }
    std::filesystem::path part = out;
    part += ".part";
    {
        std::ofstream written{part, std::ios::binary};
        written << bytes;
        if (!written.flush()) return false;
    }
    std::filesystem::rename(part, out);
    return true;
}

}  // namespace test_support
