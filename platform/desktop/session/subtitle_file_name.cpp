/*
 * Compares the end of the lower-cased path with a fixed list, so "Film.SRT" matches. Only the text
 * is looked at: the file need not exist.
 */
#include "platform/desktop/session/subtitle_file_name.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/foundation/text.h"

namespace platform::desktop {

bool is_subtitle_file_name(std::string const& path) {
    static constexpr char const* extensions[] = {".srt", ".ass", ".ssa", ".vtt", ".sub"};
    std::string name = foundation::ascii_lowercase(path);
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](char const* extension) { return name.ends_with(extension); });
}

}  // namespace platform::desktop
