// Reading a ToUnicode CMap: the bfchar and bfrange sections, keyword by
// keyword wherever their bytes stand; everything else is passed byte by byte.
#include <cstring>

#include "fonts/tounicode.h"
#include "syntax/bytes.h"

namespace lectern {
namespace {

constexpr std::int32_t kMaxSourceBytes = 8;
constexpr std::int32_t kMaxDestBytes = 64;
constexpr std::int64_t kMaxCode = 0xFFFF;

enum class mode { none, chars, ranges };

bool starts(const std::uint8_t* data, std::int64_t len, std::int64_t p, const char* kw) {
    const std::int64_t n = static_cast<std::int64_t>(std::strlen(kw));
    return n <= len - p && std::memcmp(data + p, kw, static_cast<std::size_t>(n)) == 0;
}

std::int64_t skip_c_space(const std::uint8_t* data, std::int64_t len, std::int64_t p) {
    while (p < len && is_c_space(data[p])) ++p;
    return p;
}

// Big-endian value of the first four (or fewer) bytes.
std::int64_t code_of(const std::uint8_t* b, std::int32_t n) {
    std::int64_t v = 0;
    for (std::int32_t i = 0; i < n && i < 4; ++i) v = (v << 8) | b[i];
    return v;
}

// Reads a destination hex string at p into code points; returns the position
// after it.
std::int64_t read_dest(const std::uint8_t* data, std::int64_t len, std::int64_t p,
                       std::uint32_t cps[kMaxMappedCodePoints], std::int32_t* count) {
    std::uint8_t bytes[kMaxDestBytes];
    std::int32_t n = 0;
    const std::int64_t next = cm_hex(data, len, p, bytes, kMaxDestBytes, &n);
    *count = cm_utf16(bytes, n, cps);
    return next;
}

// One bfchar entry after its source code; p is at the byte after the
// source's spaces. Returns where reading goes on.
std::int64_t read_char_entry(font_info* f, const std::uint8_t* data, std::int64_t len,
                             std::int64_t p, std::int64_t code) {
    if (data[p] == '<') {
        std::uint32_t cps[kMaxMappedCodePoints];
        std::int32_t n = 0;
        const std::int64_t next = read_dest(data, len, p, cps, &n);
        tu_set(f, code, cps, n);
        return next;
    }
    if (data[p] == '/') {
        // A glyph-name destination makes no mapping.
        while (p < len && !is_c_space(data[p])) ++p;
    }
    return p;
}

// One bfrange entry after its low code; returns where reading goes on, or -1
// when the data ended inside the entry.
std::int64_t read_range_entry(font_info* f, const std::uint8_t* data, std::int64_t len,
                              std::int64_t p, std::int64_t low) {
    if (data[p] != '<') return p;
    std::uint8_t hb[kMaxSourceBytes];
    std::int32_t hn = 0;
    p = cm_hex(data, len, p, hb, kMaxSourceBytes, &hn);
    if (p >= len) return -1;
    p = skip_c_space(data, len, p);
    if (p >= len) return -1;
    std::int64_t high = code_of(hb, hn);
    if (high < low || high - low >= 0x10000) high = low;
    if (data[p] == '<') {
        std::uint32_t cps[kMaxMappedCodePoints];
        std::int32_t n = 0;
        p = read_dest(data, len, p, cps, &n);
        if (n == 0) return p;
        for (std::int64_t code = low; code <= high && code <= kMaxCode; ++code) {
            tu_set(f, code, cps, n);
            ++cps[n - 1];
        }
        return p;
    }
    if (data[p] == '[') {
        ++p;
        std::int64_t code = low;
        while (p < len && data[p] != ']') {
            if (data[p] != '<') {
                ++p;
                continue;
            }
            std::uint32_t cps[kMaxMappedCodePoints];
            std::int32_t n = 0;
            p = read_dest(data, len, p, cps, &n);
            if (code <= high) tu_set(f, code, cps, n);
            ++code;
        }
        return p < len ? p + 1 : len;
    }
    return p;
}

}  // namespace

void tu_read_cmap(font_info* f, const std::uint8_t* data, std::int64_t len) {
    mode m = mode::none;
    std::int64_t p = 0;
    while (p < len) {
        const std::uint8_t c = data[p];
        if (c == '%') {
            while (p < len && data[p] != '\r' && data[p] != '\n') ++p;
            continue;
        }
        if (c == 'b') {
            if (starts(data, len, p, "beginbfchar")) {
                m = mode::chars;
                p += 11;
            } else if (starts(data, len, p, "beginbfrange")) {
                m = mode::ranges;
                p += 12;
            } else {
                ++p;
            }
            continue;
        }
        if (c == 'e') {
            if (starts(data, len, p, "endbfchar")) {
                m = mode::none;
                p += 9;
            } else if (starts(data, len, p, "endbfrange")) {
                m = mode::none;
                p += 10;
            } else {
                ++p;
            }
            continue;
        }
        if (c != '<' || m == mode::none) {
            ++p;
            continue;
        }
        std::uint8_t sb[kMaxSourceBytes];
        std::int32_t sn = 0;
        p = cm_hex(data, len, p, sb, kMaxSourceBytes, &sn);
        if (p >= len) return;
        p = skip_c_space(data, len, p);
        if (p >= len) return;
        const std::int64_t code = code_of(sb, sn);
        if (m == mode::chars) {
            p = read_char_entry(f, data, len, p, code);
        } else {
            p = read_range_entry(f, data, len, p, code);
            if (p < 0) return;
        }
    }
}

}  // namespace lectern
