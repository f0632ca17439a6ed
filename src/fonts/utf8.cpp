#include "fonts/font_info.h"

namespace lectern {

void utf8_emit(strbuf* out, std::uint32_t cp) {
    if (cp == 0) return;
    // A surrogate or a value past Unicode has no UTF-8 form; the text must
    // stay valid UTF-8, so the replacement character stands in for it.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    std::uint8_t b[4];
    std::uint64_t n;
    if (cp <= 0x7F) {
        b[0] = static_cast<std::uint8_t>(cp);
        n = 1;
    } else if (cp <= 0x7FF) {
        b[0] = static_cast<std::uint8_t>(0xC0 | (cp >> 6));
        b[1] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp <= 0xFFFF) {
        b[0] = static_cast<std::uint8_t>(0xE0 | (cp >> 12));
        b[1] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = static_cast<std::uint8_t>(0xF0 | (cp >> 18));
        b[1] = static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        n = 4;
    }
    buf_bytes(out, b, n);
}

}  // namespace lectern
