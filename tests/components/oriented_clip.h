#pragma once

#include <filesystem>

#include "clips.h"

// quarters.mp4 with a display matrix in its track header that turns it clockwise by `clockwise`
// degrees and then flips it (libav's av_display_rotation_set and av_display_matrix_flip), as a
// telephone's camera or an editor writes one.
// ffmpeg's command line writes no flips, so the header is written here.
namespace clips {

struct orientation_matrix {
    int clockwise = 0;  // degrees
    bool flip_left_right = false;
    bool flip_top_bottom = false;
};

// The clip's path; empty when it could not be made.
std::filesystem::path oriented_clip(orientation_matrix matrix);

}  // namespace clips
