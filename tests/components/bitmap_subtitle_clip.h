#pragma once

#include <filesystem>

#include "clips.h"

// A clip with bitmap subtitles, which no ffmpeg command can make from text: DVB subtitles encoded
// here with libavcodec, beside two seconds of a tone. One bitmap shows from 0.5 s to 1.5 s.
namespace clips {

inline constexpr int bitmap_left = 100, bitmap_top = 500, bitmap_width = 64, bitmap_height = 16;

// The clip's path; empty when it could not be made.
std::filesystem::path bitmap_subtitle_clip();

}  // namespace clips
