#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// A hexadecimal digit's value, in either case; -1 for any other character.
constexpr int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hexadecimal number a text starts with, and how many digits it has (0: the text starts with
// none). Past eight digits the first ones drop out of the value.
struct hex_prefix {
    std::uint32_t value = 0;
    std::size_t digits = 0;
};

constexpr hex_prefix leading_hex(std::string_view text) noexcept {
    hex_prefix read;
    for (; read.digits < text.size() && hex_value(text[read.digits]) >= 0; ++read.digits)
        read.value = (read.value << 4) | static_cast<std::uint32_t>(hex_value(text[read.digits]));
    return read;
}

// The text with A-Z as a-z and every other byte as it is, whatever the locale: for names of
// schemes, suffixes, language tags and header fields.
inline std::string ascii_lowercase(std::string_view text) {
    std::string lower{text};
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace platform::foundation
