#include "platform/desktop/session/subtitle_file_name.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace platform::desktop {

bool is_subtitle_file_name(std::string const& path) {
    static constexpr char const* extensions[] = {".srt", ".ass", ".ssa", ".vtt", ".sub"};
    std::string name = path;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](char const* extension) { return name.ends_with(extension); });
}

}  // namespace platform::desktop
