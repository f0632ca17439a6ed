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
// string gives a meaning to, "(", ")" or a backslash; len if none. Eight
// bytes at a time: the text of literal strings is mostly plain.
inline std::int64_t next_string_special(const std::uint8_t* data, std::int64_t from, std::int64_t len) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    std::int64_t i = from;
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
