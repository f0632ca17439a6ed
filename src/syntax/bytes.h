// Byte classes shared by every scanner. File bytes are never passed to
// <cctype>: these sets are fixed, whatever the process locale says.
#pragma once

#include <array>
#include <cstdint>

namespace lectern {

// PDF whitespace: NUL, TAB, LF, FF, CR, SPACE.
constexpr bool is_pdf_ws(std::uint8_t c) {
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

// The C-locale isspace set: SPACE, TAB, LF, VT, FF, CR (no NUL).
constexpr bool is_c_space(std::uint8_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

constexpr bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

constexpr bool is_alpha(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Word characters: ASCII letters and digits.
constexpr bool is_word(std::uint8_t c) { return is_alpha(c) || is_digit(c); }

// Name characters: word characters and "+", "-", "_".
constexpr bool is_name_char(std::uint8_t c) {
    return is_word(c) || c == '+' || c == '-' || c == '_';
}

constexpr bool is_hex_digit(std::uint8_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Value of a hex digit; only meaningful when is_hex_digit(c).
constexpr int hex_value(std::uint8_t c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The value of each hex digit byte, -1 for every other byte: one look-up
// where hex strings are decoded in bulk.
inline constexpr auto kHexValue = [] {
    std::array<std::int8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<std::int8_t>(is_hex_digit(static_cast<std::uint8_t>(c)) ? hex_value(static_cast<std::uint8_t>(c)) : -1);
    return t;
}();

constexpr std::uint8_t ascii_lower(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + 32) : c;
}

}  // namespace lectern
