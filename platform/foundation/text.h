#pragma once

#include <string_view>

namespace platform::foundation {

// What text is trimmed of unless a caller names its own: spaces, tabs and line ends.
inline constexpr std::string_view blanks = " \t\r\n";

// The text without the characters of `of` at either end.
constexpr std::string_view trimmed(std::string_view text, std::string_view of = blanks) noexcept {
    std::size_t first = text.find_first_not_of(of);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(of) - first + 1);
}

}  // namespace platform::foundation
