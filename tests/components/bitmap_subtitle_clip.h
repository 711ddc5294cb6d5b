#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "clips.h"

// A clip with bitmap subtitles, which no ffmpeg command can make from text: DVB subtitles encoded
// here with libavcodec, beside two seconds of a tone. One bitmap shows from 0.5 s to 1.5 s, on a
// 720x576 canvas, its left half red.
namespace clips {

inline constexpr int bitmap_left = 100, bitmap_top = 500, bitmap_width = 64, bitmap_height = 16;

// The clip's path; empty when it could not be made.
std::filesystem::path bitmap_subtitle_clip();

// The same for a canvas of another size, with the bitmap's left half in `colour` (ARGB), as NAME.mkv;
// libavcodec's encoder writes its palette as BT.601 Y'CbCr whatever the size.
std::filesystem::path dvb_subtitle_clip(std::string const& name, int canvas_width, int canvas_height,
                                        std::uint32_t colour);

}  // namespace clips
