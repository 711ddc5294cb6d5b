#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace test_support {

// Copies an MP4 of one track to `out` with this display matrix in its track header: nine numbers as
// the header holds them (16.16, and 2.30 in the last column), which is how libav's display matrix
// holds them too. ffmpeg's command line writes turns but no flips; cameras and editors write both.
// False when `in` has no single track header to write it into.
bool with_track_matrix(std::filesystem::path const& in, std::filesystem::path const& out,
                       std::array<std::int32_t, 9> const& matrix);

}  // namespace test_support
