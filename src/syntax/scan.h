// Scanning primitives over raw PDF bytes (a file, a decoded stream, or one
// object's bytes). Pure functions: they allocate nothing and never write.
//
// Results: a position, or -1 when nothing was found; the integer readers
// return -1 on failure (also a possible value: compare pos before and after);
// parse_double_at returns 0.0 on failure.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "syntax/bytes.h"

namespace lectern {

// First position at or after pos whose byte is not PDF whitespace; len if
// only whitespace follows; pos itself when pos >= len.
std::int64_t skip_ws(const std::uint8_t* data, std::int64_t pos, std::int64_t len);

// First whole-word occurrence of keyword at or after start (negative start
// counts as 0): neither neighbour may be a letter or digit. -1 if none.
std::int64_t find_kw(const std::uint8_t* data, std::int64_t len, std::int64_t start,
                     const char* keyword);

// 1 when keyword stands at pos as a whole word, else 0.
int kw_at(const std::uint8_t* data, std::int64_t pos, std::int64_t len, const char* keyword);

// Position of the "/" of the first occurrence of /name at or after start and
// wholly before min(end, len), not followed by a name character; -1 if none.
std::int64_t find_name(const std::uint8_t* data, std::int64_t len, std::int64_t start,
                       std::int64_t end, const char* name);

// As find_name, but only at dictionary depth 0 or 1, outside strings and
// comments.
std::int64_t find_name_top(const std::uint8_t* data, std::int64_t len, std::int64_t start,
                           std::int64_t end, const char* name);

// Integer after optional whitespace; "-" sign only. On failure -1 and pos
// unchanged; on success pos just after the last digit.
std::int64_t parse_int_at(const std::uint8_t* data, std::int64_t len, std::int64_t* pos);

// Integer after optional whitespace; "+" or "-". On failure -1 and pos
// advanced past the offending byte (but left on an "R").
std::int64_t read_int_adv(const std::uint8_t* data, std::int64_t len, std::int64_t* pos);

// Position of the "stream" keyword that follows the dictionary whose "<<" is
// at pos, or -1.
std::int64_t dict_stream_kw(const std::uint8_t* data, std::int64_t len, std::int64_t pos);

// Fifteen decimal digits stay below 2^53, where doubles hold every integer.
inline constexpr std::int64_t kExactDigits = 15;

// The scales a fraction's digits are summed with: 0.1, then each times 0.1
// again, rounded at every step.
inline constexpr auto kFractionScale = [] {
    std::array<double, 7> t{};
    double scale = 1.0;
    for (double& s : t) {
        scale *= 0.1;
        s = scale;
    }
    return t;
}();

// Each fraction digit times the scale of its place, as the digit-by-digit
// sum rounds it: kFractionTerm[place][digit].
inline constexpr auto kFractionTerm = [] {
    std::array<std::array<double, 16>, kFractionScale.size()> t{};
    for (std::size_t place = 0; place < t.size(); ++place)
        for (int digit = 0; digit < 10; ++digit) t[place][digit] = static_cast<double>(digit) * kFractionScale[place];
    return t;
}();

// The count of digits that start the eight bytes at s, 8 when all of them
// are; *x gets the bytes with "0" taken away, so that each digit's byte
// holds its value.
inline int leading_digits(const std::uint8_t* s, std::uint64_t* x) {
    std::uint64_t word;
    std::memcpy(&word, s, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // Per byte, x is below 10 for a digit; the high bit of t marks the
    // other bytes (no carry crosses bytes: the sum stays below 0x100).
    *x = word ^ 0x3030303030303030u;
    const std::uint64_t t = (((*x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | *x) & 0x8080808080808080u;
    return t == 0 ? 8 : std::countr_zero(t) / 8;
}

// The fraction digits at s when fewer than eight of them start its eight
// bytes: adds each digit times its scale to *v, in order, as the loop of
// parse_double_at does, and sets *n to their count. False, with *v
// unchanged, when all eight are digits.
inline bool add_short_fraction(const std::uint8_t* s, double* v, int* n) {
    std::uint64_t x;
    const int digits = leading_digits(s, &x);
    if (digits == 8) return false;
    // All seven steps, without a branch on the count: the bytes past the
    // digits are masked to 0, and adding 0 * scale leaves the sum as it is
    // (it is never -0 or NaN here).
    const std::uint64_t d = x & ((std::uint64_t{1} << (8 * digits)) - 1);
    double sum = *v;
    sum += kFractionTerm[0][d & 0xF];
    sum += kFractionTerm[1][(d >> 8) & 0xF];
    sum += kFractionTerm[2][(d >> 16) & 0xF];
    sum += kFractionTerm[3][(d >> 24) & 0xF];
    sum += kFractionTerm[4][(d >> 32) & 0xF];
    sum += kFractionTerm[5][(d >> 40) & 0xF];
    sum += kFractionTerm[6][(d >> 48) & 0xF];
    *v = sum;
    *n = digits;
    return true;
}

// The bytes from i that read_short_number may read: a sign, seven integer
// digits and the byte after them, a dot's eight bytes of fraction.
inline constexpr std::int64_t kShortNumberRoom = 17;

// The usual number of content, up to seven integer digits with or without
// a sign, then no dot, or a dot and fewer than eight fraction digits, and
// at least one digit, read from i (kShortNumberRoom bytes readable) in a few
// word steps: the value and position parse_number_from gives. False for any
// other number.
inline bool read_short_number(const std::uint8_t* data, std::int64_t i, double* v, std::int64_t* pos) {
    const bool neg = data[i] == '-';
    std::int64_t k = i + (neg || data[i] == '+');
    std::uint64_t x;
    const int n = leading_digits(data + k, &x);
    if (n == 8) return false;
    // Seven digits stay far below 2^53: the integer converts exactly.
    std::uint64_t whole = 0;
    for (int m = 0; m < n; ++m) whole = whole * 10 + ((x >> (8 * m)) & 0xF);
    k += n;
    double d = static_cast<double>(whole);
    if (data[k] == '.') {
        int f;
        if (!add_short_fraction(data + k + 1, &d, &f) || n + f == 0) return false;
        k += 1 + f;
    } else if (n == 0) {
        return false;
    }
    *v = neg ? -d : d;
    *pos = k;
    return true;
}

// parse_number_from past its two short cuts: any number, digit by digit.
// Not inlined: most numbers take the short cuts.
double parse_number_rest(const std::uint8_t* data, std::int64_t len, std::int64_t i, std::int64_t* pos);

// parse_double_at (below) from i, where no whitespace stands (0 <= i < len).
inline double parse_number_from(const std::uint8_t* data, std::int64_t len, std::int64_t i, std::int64_t* pos) {
    // A lone digit, the most common number of content streams.
    if (is_digit(data[i]) && (i + 1 == len || (!is_digit(data[i + 1]) && data[i + 1] != '.'))) {
        *pos = i + 1;
        return static_cast<double>(data[i] - '0');
    }
    if (len - i >= kShortNumberRoom) {
        double v;
        if (read_short_number(data, i, &v, pos)) return v;
    }
    return parse_number_rest(data, len, i, pos);
}

// Real number (no exponent) after optional whitespace; 0.0 and pos unchanged
// on failure. Inline: content streams are mostly numbers.
inline double parse_double_at(const std::uint8_t* data, std::int64_t len, std::int64_t* pos) {
    std::int64_t i = *pos;
    if (i < 0 || i >= len) return 0.0;
    if (is_pdf_ws(data[i])) {
        i = skip_ws(data, i, len);
        if (i >= len) return 0.0;
    }
    return parse_number_from(data, len, i, pos);
}

}  // namespace lectern
