#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::foundation {

// The platform string: immutable, reference counted UTF-16. The empty string and an absent string are
// the same value (no buffer at all). Comparison is ordinal: code unit by code unit, case-sensitive.
class hstring {
public:
    hstring() noexcept = default;
    hstring(std::u16string_view text);
    hstring(char16_t const* text) : hstring(text ? std::u16string_view{text} : std::u16string_view{}) {}
    hstring(std::u16string const& text) : hstring(std::u16string_view{text}) {}

    hstring(hstring const& other) noexcept;
    hstring(hstring&& other) noexcept : buffer_{other.buffer_} { other.buffer_ = nullptr; }
    hstring& operator=(hstring const& other) noexcept;
    hstring& operator=(hstring&& other) noexcept;
    ~hstring();

    // UTF-8 text in, UTF-8 text out: the edges where strings meet the operating system.
    static hstring from_utf8(std::string_view text);
    std::string to_utf8() const;

    std::u16string_view view() const noexcept;
    operator std::u16string_view() const noexcept { return view(); }
    char16_t const* c_str() const noexcept;
    std::size_t size() const noexcept;  // in UTF-16 code units
    bool empty() const noexcept { return size() == 0; }

    friend bool operator==(hstring const& a, hstring const& b) noexcept { return a.view() == b.view(); }
    friend std::strong_ordering operator<=>(hstring const& a, hstring const& b) noexcept {
        return a.view() <=> b.view();
    }
    friend bool operator==(hstring const& a, std::u16string_view b) noexcept { return a.view() == b; }
    friend bool operator==(hstring const& a, char16_t const* b) noexcept { return a.view() == std::u16string_view{b}; }

    // How many holders share this buffer; 0 for the empty string. For tests of sharing.
    std::uint32_t share_count() const noexcept;

private:
    struct buffer;
    buffer* buffer_ = nullptr;
};

// UTF-8 and UTF-16 conversions that replace ill-formed sequences with U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace platform::foundation
