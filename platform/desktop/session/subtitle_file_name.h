#pragma once

#include <string>

namespace platform::desktop {

// Whether a path or address names a subtitle file, which the player adds to a video rather than
// opening it: .srt, .ass, .ssa, .vtt or .sub, in any case.
bool is_subtitle_file_name(std::string const& path);

}  // namespace platform::desktop
