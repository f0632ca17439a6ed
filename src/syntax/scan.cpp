/*
 * Searches raw PDF bytes for keywords and names, and reads the numbers that stand in them. The
 * searches use memchr or a byte table to jump to candidates, then compare the whole word and test
 * its neighbours. The two searches that follow nesting count "<<" and ">>" and pass each literal
 * string through one shared helper, so that brackets inside a string do not count. The integer
 * readers share their digit loop and differ in the signs they accept and in where they leave the
 * position on failure. parse_number_rest takes the reals that the inline short cuts of the header
 * decline.
 */
#include "syntax/scan.h"

#include <array>
#include <cstring>

#include "syntax/bytes.h"

namespace lectern {
namespace {

std::int64_t cstr_len(const char* s) { return static_cast<std::int64_t>(std::strlen(s)); }

// The bytes find_name_top reads apart: every other byte is passed alone.
constexpr std::array<bool, 256> kTopToken = [] {
    std::array<bool, 256> t{};
    for (const char c : {'%', '(', '<', '>', '/'}) t[static_cast<std::uint8_t>(c)] = true;
    return t;
}();

// Does no range check: each caller first makes sure that pos + k stays within its limit.
bool bytes_equal(const std::uint8_t* data, std::int64_t pos, const char* s, std::int64_t k) {
    return std::memcmp(data + pos, s, static_cast<std::size_t>(k)) == 0;
}

// Passes a literal string whose "(" is at i. Returns the position after the
// balancing ")", or -1 when the data ends inside it (or on a final backslash).
std::int64_t skip_literal(const std::uint8_t* data, std::int64_t i, std::int64_t limit) {
    // Starts at 0 because the loop itself counts the "(" at i. For "(a(b)c)" at 0 the depth runs
    // 1, 2, 1, 0 and the result is 7.
    std::int64_t depth = 0;
    while (i < limit) {
        std::uint8_t c = data[i];
        if (c == '\\') {
            if (i + 1 >= limit) return -1;
            // Passes the escaped byte unseen, so "\(" and "\)" leave the depth alone. The digits
            // of an octal escape need no care, being neither parentheses nor backslashes.
            i += 2;
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) return i + 1;
        }
        ++i;
    }
    return -1;
}

// The digits of an integer reader, accumulated with wrapping arithmetic so
// that over-long numbers neither trap nor fail.
std::int64_t read_digits(const std::uint8_t* data, std::int64_t len, std::int64_t* i) {
    // Unsigned, because signed overflow would be undefined. The sum is kept modulo 2^64, so
    // 18446744073709551617 (2^64 + 1) reads as 1.
    std::uint64_t v = 0;
    while (*i < len && is_digit(data[*i])) {
        v = v * 10 + static_cast<std::uint64_t>(data[*i] - '0');
        ++*i;
    }
    return static_cast<std::int64_t>(v);
}

// Subtracts in unsigned arithmetic because the lowest int64 has no positive counterpart; that
// value comes back as itself.
std::int64_t negate_wrapping(std::int64_t v) {
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v));
}

}  // namespace

double parse_number_rest(const std::uint8_t* data, std::int64_t len, std::int64_t i, std::int64_t* pos) {
    bool neg = false;
    if (data[i] == '-' || data[i] == '+') {
        neg = data[i] == '-';
        ++i;
        // A sign with nothing after it is a failure, and pos is left as it was.
        if (i >= len) return 0.0;
    }
    // Up to kExactDigits integer digits are summed as an integer: below 2^53
    // every step of "v * 10 + digit" in double is exact, so the integer
    // converts to the very double the digit-by-digit sum gives. Longer runs
    // go on digit by digit in double, rounding as that sum does.
    const std::int64_t first = i;
    std::uint64_t whole = 0;
    if (len - i > kExactDigits) {
        // Room for all the digits summed exactly and the byte after them.
        while (i - first < kExactDigits && is_digit(data[i])) {
            whole = whole * 10 + static_cast<std::uint64_t>(data[i] - '0');
            ++i;
        }
        // Needs at least one digit, so ".5" falls through to the fraction code. A digit here means
        // the run is longer than kExactDigits and goes on in double below.
        if (i > first && !is_digit(data[i]) && data[i] != '.') {
            // An integer: nothing more to read.
            *pos = i;
            const double v = static_cast<double>(whole);
            return neg ? -v : v;
        }
    } else {
        while (i < len && i - first < kExactDigits && is_digit(data[i])) {
            whole = whole * 10 + static_cast<std::uint64_t>(data[i] - '0');
            ++i;
        }
    }
    double v = static_cast<double>(whole);
    while (i < len && is_digit(data[i])) {
        v = v * 10 + (data[i] - '0');
        ++i;
    }
    // Records whether a digit was seen before the dot: "5." is a number, while "." or "-" alone is
    // not.
    bool any = i > first;
    if (i < len && data[i] == '.') {
        ++i;
        int n;
        // The helper loads eight bytes at once, hence the room test. When it declines, v and i are
        // unchanged and the loop below reads the same digits from the start.
        if (len - i >= 8 && add_short_fraction(data + i, &v, &n)) {
            any |= n > 0;
            i += n;
        } else {
            // For ".25" this adds 2 * 0.1, then 5 * (0.1 * 0.1). The scale must be built by
            // repeated multiplication, as kFractionScale is, or the two paths could round
            // differently.
            double scale = 1.0;
            while (i < len && is_digit(data[i])) {
                scale *= 0.1;
                v += (data[i] - '0') * scale;
                any = true;
                ++i;
            }
        }
    }
    if (!any) return 0.0;
    *pos = i;
    return neg ? -v : v;
}

std::int64_t skip_ws(const std::uint8_t* data, std::int64_t pos, std::int64_t len) {
    if (pos >= len) return pos;
    if (pos < 0) pos = 0;
    while (pos < len && is_pdf_ws(data[pos])) ++pos;
    return pos;
}

std::int64_t find_kw(const std::uint8_t* data, std::int64_t len, std::int64_t start,
                     const char* keyword) {
    const std::int64_t k = cstr_len(keyword);
    // An empty keyword has no first byte to search for.
    if (k == 0) return -1;
    const std::uint8_t first = static_cast<std::uint8_t>(keyword[0]);
    for (std::int64_t i = start < 0 ? 0 : start; i + k <= len; ++i) {
        // The length is the number of starts still possible: with len 10, k 6 and i 0 it is 5, for
        // positions 0 to 4. A hit therefore has room for the whole keyword.
        const void* hit = std::memchr(data + i, first, static_cast<std::size_t>(len - k - i + 1));
        if (!hit) return -1;
        i = static_cast<const std::uint8_t*>(hit) - data;
        if (!bytes_equal(data, i, keyword, k)) continue;
        // Looks at the byte before a match even when it lies before start, so "obj" is not found
        // inside "endobj" when the search begins at its "o".
        if (i > 0 && is_word(data[i - 1])) continue;
        if (i + k < len && is_word(data[i + k])) continue;
        return i;
    }
    return -1;
}

int kw_at(const std::uint8_t* data, std::int64_t pos, std::int64_t len, const char* keyword) {
    const std::int64_t k = cstr_len(keyword);
    // Also covers a pos that skip_ws returned as the end of the data.
    if (pos < 0 || pos + k > len) return 0;
    if (!bytes_equal(data, pos, keyword, k)) return 0;
    if (pos > 0 && is_word(data[pos - 1])) return 0;
    if (pos + k == len) return 1;
    return is_word(data[pos + k]) ? 0 : 1;
}

std::int64_t find_name(const std::uint8_t* data, std::int64_t len, std::int64_t start,
                       std::int64_t end, const char* name) {
    const std::int64_t k = cstr_len(name);
    const std::int64_t limit = end < len ? end : len;
    for (std::int64_t i = start < 0 ? 0 : start; i + 1 + k <= limit; ++i) {
        if (data[i] != '/') {
            const void* hit = std::memchr(data + i, '/', static_cast<std::size_t>(limit - k - i));
            if (!hit) return -1;
            i = static_cast<const std::uint8_t*>(hit) - data;
            if (i + 1 + k > limit) return -1;
        }
        if (!bytes_equal(data, i + 1, name, k)) continue;
        // The name must end here, so a search for "F1" passes over "/F12" and "/F1+".
        if (i + 1 + k == limit || !is_name_char(data[i + 1 + k])) return i;
    }
    return -1;
}

std::int64_t find_name_top(const std::uint8_t* data, std::int64_t len, std::int64_t start,
                           std::int64_t end, const char* name) {
    const std::int64_t k = cstr_len(name);
    const std::int64_t limit = end < len ? end : len;
    std::int64_t i = start < 0 ? 0 : start;
    if (i >= limit) return -1;
    std::int64_t depth = 0;
    while (i < limit) {
        const std::uint8_t c = data[i];
        if (!kTopToken[c]) {
            ++i;
            continue;
        }
        if (c == '%') {
            while (i < limit && data[i] != '\r' && data[i] != '\n') ++i;
            if (i >= limit) return -1;
            continue;  // the line end is handled as an ordinary byte
        }
        if (c == '(') {
            if (i + 1 >= limit) return -1;
            i = skip_literal(data, i, limit);
            if (i < 0) return -1;
            continue;
        }
        if (c == '<') {
            if (i + 1 < limit && data[i + 1] == '<') {
                ++depth;
                i += 2;
                continue;
            }
            if (i + 1 >= limit) return -1;
            // Jumps past the closing ">" of a hex string in one go, so that in "<41>>>" this ">"
            // is not paired with the first one of the ">>" after it.
            const void* gt = std::memchr(data + i + 1, '>', static_cast<std::size_t>(limit - i - 1));
            if (!gt) return -1;
            i = static_cast<const std::uint8_t*>(gt) - data + 1;
            continue;
        }
        if (c == '>') {
            if (i + 1 < limit && data[i + 1] == '>') {
                // A ">>" without an opener leaves the depth at 0, so it cannot let deeper names
                // through later.
                if (depth > 0) --depth;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        // Looking for "B" in "<< /A << /B 1 >> /B 2 >>" passes the first "/B", at depth 2, and
        // returns 17, the second.
        if (c == '/' && depth <= 1) {
            if (i + 1 + k <= limit && bytes_equal(data, i + 1, name, k) &&
                (i + 1 + k == limit || !is_name_char(data[i + 1 + k])))
                return i;
        }
        ++i;
    }
    return -1;
}

std::int64_t parse_int_at(const std::uint8_t* data, std::int64_t len, std::int64_t* pos) {
    std::int64_t i = *pos;
    if (i < 0 || i >= len) return -1;
    i = skip_ws(data, i, len);
    if (i >= len) return -1;
    bool neg = false;
    if (data[i] == '-') {
        neg = true;
        ++i;
        if (i >= len) return -1;
    }
    if (!is_digit(data[i])) return -1;
    // Works on the local i; pos is written only once a digit has been read.
    std::int64_t v = read_digits(data, len, &i);
    *pos = i;
    return neg ? negate_wrapping(v) : v;
}

std::int64_t read_int_adv(const std::uint8_t* data, std::int64_t len, std::int64_t* pos) {
    std::int64_t i = *pos;
    if (i < 0 || i >= len) return -1;
    i = skip_ws(data, i, len);
    if (i >= len) {
        *pos = len;
        return -1;
    }
    bool neg = false;
    if (data[i] == '-' || data[i] == '+') {
        neg = data[i] == '-';
        ++i;
        if (i >= len) {
            *pos = len;
            return -1;
        }
    }
    // Stepping past the offending byte lets a caller that reads in a loop make progress; an "R"
    // stays in place for the caller to see.
    if (!is_digit(data[i])) {
        *pos = data[i] == 'R' ? i : i + 1;
        return -1;
    }
    std::int64_t v = read_digits(data, len, &i);
    *pos = i;
    return neg ? negate_wrapping(v) : v;
}

std::int64_t dict_stream_kw(const std::uint8_t* data, std::int64_t len, std::int64_t pos) {
    if (pos < 0) pos = 0;
    std::int64_t depth = 0;
    std::int64_t i = pos;
    while (i < len) {
        const std::uint8_t c = data[i];
        if (c == '<') {
            if (i + 1 >= len) return -1;
            if (data[i + 1] == '<') {
                ++depth;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (c == '>') {
            if (i + 1 >= len) return -1;
            if (data[i + 1] == '>') {
                // Only the ">>" that balances the first "<<" decides: the keyword must follow it
                // after nothing but whitespace, otherwise the search ends with -1.
                if (--depth == 0) {
                    std::int64_t s = skip_ws(data, i + 2, len);
                    return kw_at(data, s, len, "stream") ? s : -1;
                }
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (c == '(') {
            if (i + 1 >= len) return -1;
            i = skip_literal(data, i, len);
            // A string that is unclosed, or that ends the data, leaves no room for the closing
            // ">>".
            if (i < 0 || i >= len) return -1;
            continue;
        }
        ++i;
    }
    return -1;
}

}  // namespace lectern
