/*
 * Defines the interface identity as a comparable value and computes it from text or from two other
 * identities. Since parse_guid runs only during compilation, malformed text stops the build
 * instead of raising an exception at run time.
 */
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/text.h"

namespace platform::foundation {

// An interface identity, written in the usual 8-4-4-4-12 hexadecimal form.
struct guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(guid const&, guid const&) = default;
    friend constexpr auto operator<=>(guid const&, guid const&) = default;
};

namespace detail {
constexpr std::uint32_t hex_digit(char c) {
    int value = hex_value(c);
    if (value < 0) throw "guid text holds a character that is not a hexadecimal digit";
    return static_cast<std::uint32_t>(value);
}
constexpr std::uint32_t hex_field(std::string_view text, std::size_t first, std::size_t digits) {
    std::uint32_t value = 0;
    // Shifts in one digit at a time: "1A0D" goes 0x1, 0x1A, 0x1A0, 0x1A0D.
    for (std::size_t i = 0; i < digits; ++i) value = value * 16 + hex_digit(text[first + i]);
    return value;
}
}  // namespace detail

// Parses "D4D61391-39AC-4950-9166-3606C264418B" (braces optional) at compile time.
consteval guid parse_guid(std::string_view text) {
    // The braced form is the 36 plain characters plus two; cutting the braces off lets the offsets
    // below fit both forms.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw "guid text must have the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
    guid result;
    result.data1 = detail::hex_field(text, 0, 8);
    result.data2 = static_cast<std::uint16_t>(detail::hex_field(text, 9, 4));
    result.data3 = static_cast<std::uint16_t>(detail::hex_field(text, 14, 4));
    // The last two groups share data4, two digits to a byte: offsets 19 and 21, then 24 to 34,
    // past the hyphen at 23.
    result.data4[0] = static_cast<std::uint8_t>(detail::hex_field(text, 19, 2));
    result.data4[1] = static_cast<std::uint8_t>(detail::hex_field(text, 21, 2));
    for (std::size_t i = 0; i < 6; ++i)
        result.data4[2 + i] = static_cast<std::uint8_t>(detail::hex_field(text, 24 + 2 * i, 2));
    return result;
}

// Derives the identity of a parameterised interface instance from its generic identity and its
// argument's identity, so that two instantiations never share one.
constexpr guid combine_guid(guid generic, guid argument) {
    guid result = generic;
    // For one generic identity, different arguments give different results: multiplying by an odd
    // number is reversible modulo 2^32, and the other fields are mixed in whole by exclusive-or.
    result.data1 ^= argument.data1 * 0x9E3779B1u;
    result.data2 = static_cast<std::uint16_t>(result.data2 ^ argument.data3);
    result.data3 = static_cast<std::uint16_t>(result.data3 ^ argument.data2);
    for (std::size_t i = 0; i < 8; ++i) result.data4[i] ^= argument.data4[7 - i];
    return result;
}

// "{D4D61391-39AC-4950-9166-3606C264418B}"
std::string to_string(guid const& id);

}  // namespace platform::foundation
