#include "syntax/strings.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "syntax/bytes.h"

namespace lectern {
namespace {

void append_byte(strbuf* out, std::uint8_t c) { buf_byte(out, static_cast<char>(c)); }

constexpr bool is_octal(std::uint8_t c) { return c >= '0' && c <= '7'; }

// One escape after a backslash at i (i + 1 < len). Appends its byte, if any,
// and returns the number of bytes consumed, backslash included.
std::int64_t read_escape(const std::uint8_t* data, std::int64_t len, std::int64_t i, strbuf* out) {
    const std::uint8_t e = data[i + 1];
    switch (e) {
        case 'n': append_byte(out, 0x0A); return 2;
        case 'r': append_byte(out, 0x0D); return 2;
        case 't': append_byte(out, 0x09); return 2;
        case 'b': append_byte(out, 0x08); return 2;
        case 'f': append_byte(out, 0x0C); return 2;
        case '\n': return 2;
        case '\r': return (i + 2 < len && data[i + 2] == '\n') ? 3 : 2;
        default: break;
    }
    if (is_octal(e)) {
        unsigned v = e - '0';
        std::int64_t used = 2;
        while (used < 4 && i + used < len && is_octal(data[i + used])) {
            v = v * 8 + (data[i + used] - '0');
            ++used;
        }
        append_byte(out, static_cast<std::uint8_t>(v & 0xFF));
        return used;
    }
    append_byte(out, e);  // "(", ")", backslash and any other byte stand for themselves
    return 2;
}

// Appends the n bytes at s, the plain bytes of a literal string before data
// + len. A short run, the usual one between escapes, is copied as one block
// of sixteen bytes where they are all readable and the buffer has room for
// them, without a call to memcpy.
void append_run(strbuf* out, const std::uint8_t* s, std::uint64_t n, const std::uint8_t* data_end) {
    constexpr std::uint64_t kBlock = 16;
    if (n <= kBlock && data_end - s >= static_cast<std::ptrdiff_t>(kBlock) && out->data && out->cap - out->len > kBlock) {
        std::memcpy(out->data + out->len, s, kBlock);
        out->len += n;
        out->data[out->len] = '\0';
        return;
    }
    buf_bytes(out, s, n);
}

}  // namespace

int parse_literal_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                          strbuf* out, std::int64_t* end) {
    return parse_literal_rest(data, len, pos + 1, out, end);
}

int parse_literal_rest(const std::uint8_t* data, std::int64_t len, std::int64_t i, strbuf* out,
                       std::int64_t* end) {
    std::int64_t depth = 1;
    if (i >= len) {
        *end = i;
        return 0;
    }
    while (true) {
        const std::uint8_t c = data[i];
        if (c == '\\') {
            if (i + 1 >= len) {
                *end = i;
                return 0;
            }
            i += read_escape(data, len, i, out);
        } else if (c == '(') {
            ++depth;
            append_byte(out, c);
            ++i;
        } else if (c == ')') {
            if (--depth > 0) append_byte(out, c);
            ++i;
        } else {
            // The bytes up to the next backslash or parenthesis, at once.
            const std::int64_t j = next_string_special(data, i + 1, len);
            append_run(out, data + i, static_cast<std::uint64_t>(j - i), data + len);
            i = j;
        }
        if (i >= len || depth == 0) {
            *end = i;
            return depth == 0 ? 1 : 0;
        }
    }
}

int skip_literal_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                         std::int64_t* end) {
    std::int64_t i = pos + 1;
    std::int64_t depth = 1;
    while (i < len) {
        const std::int64_t j = next_string_special(data, i, len);
        if (j >= len) {
            i = len;
            break;
        }
        if (data[j] == '\\') {
            if (j + 1 >= len) {
                *end = j;
                return 0;
            }
            // The bytes an escape consumes beyond its first are never
            // parentheses or backslashes, so skipping two finds the same.
            i = j + 2;
            continue;
        }
        i = j + 1;
        if (data[j] == '(') {
            ++depth;
        } else if (--depth == 0) {
            *end = i;
            return 1;
        }
    }
    *end = i;
    return 0;
}

void parse_hex_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                       strbuf* out, std::int64_t* end) {
    std::int64_t i = pos + 1;
    if (i >= len) {
        *end = pos + 1;
        return;
    }
    int high = -1;
    while (i < len) {
        // Most hex strings are digit pairs with nothing between them.
        if (high < 0 && len - i >= 2) {
            const int a = kHexValue[data[i]], b = kHexValue[data[i + 1]];
            if ((a | b) >= 0) {
                append_byte(out, static_cast<std::uint8_t>(a * 16 + b));
                i += 2;
                continue;
            }
        }
        const std::uint8_t c = data[i];
        if (c == '>') {
            *end = i + 1;
            return;
        }
        ++i;
        const int v = kHexValue[c];
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            append_byte(out, static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    *end = len;
}

}  // namespace lectern
