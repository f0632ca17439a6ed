// Readers of the two PDF string forms. Both start at pos + 1 without
// checking the opening delimiter and append the string's bytes to out.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "syntax/buffers.h"

namespace lectern {

// Literal string "(...)": 1 when the balancing ")" was found, else 0; *end
// receives the position after the last byte consumed.
int parse_literal_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                          strbuf* out, std::int64_t* end);

// parse_literal_string2 from i, inside the string's first parenthesis,
// the bytes before i already appended to out: for a reader that has
// looked at them already.
int parse_literal_rest(const std::uint8_t* data, std::int64_t len, std::int64_t i, strbuf* out,
                       std::int64_t* end);

// Where the literal string at pos ends: the result and *end that
// parse_literal_string2 gives, without reading the string's bytes (for
// strings that are passed over, so that they need no memory).
int skip_literal_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                         std::int64_t* end);

// The first position at or after from (below len) of a byte that a literal
// string gives a meaning to, "(", ")" or a backslash; len if none. Sixteen,
// then eight bytes at a time: the text of literal strings is mostly plain.
inline std::int64_t next_string_special(const std::uint8_t* data, std::int64_t from, std::int64_t len) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    std::int64_t i = from;
    // Each compare of the byte vector sets the bytes equal to its byte to
    // 0xFF; the compiler picks the vector instructions the target has.
    using bytes16 = std::uint8_t __attribute__((vector_size(16)));
    for (const std::int64_t last = len - 16; i <= last; i += 16) {
        bytes16 v;
        std::memcpy(&v, data + i, 16);
        const auto m = (v == '(') | (v == ')') | (v == '\\');
        std::uint64_t half[2];
        std::memcpy(half, &m, 16);
        if constexpr (std::endian::native == std::endian::big) {
            half[0] = __builtin_bswap64(half[0]);
            half[1] = __builtin_bswap64(half[1]);
        }
        if (half[0] | half[1])
            return i + (half[0] ? std::countr_zero(half[0]) / 8 : 8 + std::countr_zero(half[1]) / 8);
    }
    for (const std::int64_t last = len - 8; i <= last; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        // A zero byte of a or b marks "(" or ")" (they differ in the low
        // bit only) or a backslash; the lowest marked byte is exact.
        const std::uint64_t a = (w | kOnes) ^ (kOnes * ')');
        const std::uint64_t b = w ^ (kOnes * '\\');
        const std::uint64_t hit = (((a - kOnes) & ~a) | ((b - kOnes) & ~b)) & kHighs;
        if (hit) return i + std::countr_zero(hit) / 8;
    }
    for (; i < len; ++i)
        if (data[i] == '(' || data[i] == ')' || data[i] == '\\') return i;
    return len;
}

// Hex string "<...>": *end receives the position after ">" or len.
void parse_hex_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                       strbuf* out, std::int64_t* end);

}  // namespace lectern
