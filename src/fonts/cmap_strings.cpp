// The two small readers of CMap text: hex strings and UTF-16BE.
#include "fonts/tounicode.h"
#include "syntax/bytes.h"

namespace lectern {

// Turns the hex strings of a CMap into bytes and those bytes into code points. cm_hex starts at
// the "<" at pos and returns the position after ">", or len when none follows; digits beyond cap
// are still read, so the caller resumes after the whole string. cm_utf16 writes at most
// kMaxMappedCodePoints values and replaces unpaired surrogates with U+FFFD.
std::int64_t cm_hex(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                    std::uint8_t* dst, std::int32_t cap, std::int32_t* stored) {
    *stored = 0;
    std::int64_t p = pos + 1;
    if (pos < 0 || p >= len) return len;
    std::int32_t n = 0;
    int high = -1;  // first digit of a pair not yet complete
    while (p < len && data[p] != '>') {
        const std::uint8_t c = data[p++];
        if (!is_hex_digit(c)) continue;
        if (high < 0) {
            high = hex_value(c);
            continue;
        }
        if (n < cap) dst[n++] = static_cast<std::uint8_t>((high << 4) | hex_value(c));
        high = -1;
    }
    // An odd last digit counts as the high half of a byte: <414> gives 0x41, 0x40.
    if (high >= 0 && n < cap) dst[n++] = static_cast<std::uint8_t>(high << 4);
    *stored = n;
    return p < len ? p + 1 : len;
}

std::int32_t cm_utf16(const std::uint8_t* bytes, std::int32_t n,
                      std::uint32_t out[kMaxMappedCodePoints]) {
    if (n <= 0) return 0;
    // A single byte is no UTF-16 unit; it is taken as the code point itself.
    if (n == 1) {
        out[0] = bytes[0];
        return 1;
    }
    std::int32_t count = 0;
    std::int32_t i = 0;
    while (i + 1 < n && count < kMaxMappedCodePoints) {
        const std::uint32_t u = (static_cast<std::uint32_t>(bytes[i]) << 8) | bytes[i + 1];
        i += 2;
        if (u < 0xD800 || u > 0xDFFF) {
            out[count++] = u;
        } else if (u >= 0xDC00) {
            out[count++] = 0xFFFD;
        } else if (i + 1 >= n) {
            out[count++] = 0xFFFD;
            break;
        } else {
            const std::uint32_t lo = (static_cast<std::uint32_t>(bytes[i]) << 8) | bytes[i + 1];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
                out[count++] = 0x10000 + (u - 0xD800) * 0x400 + (lo - 0xDC00);
                i += 2;
            } else {
                // i stays on the second unit, which the next turn decodes by itself.
                out[count++] = 0xFFFD;
            }
        }
    }
    return count;
}

}  // namespace lectern
