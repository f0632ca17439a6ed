// The text and the width of one shown code.
#include <cstring>

#include "fonts/font_info.h"

namespace lectern {
namespace {

// Windows code page 1252 at 0x80-0x9F; 0 where the code page leaves the code
// undefined (the code then stands for itself).
constexpr std::uint16_t kWinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void emit_difference(strbuf* out, std::uint16_t v) {
    const int lig = v - kDiffLigatureFirst;
    if (lig >= 0 && lig < kDiffLigatureCount) {
        const char* letters = kDiffLigatures[lig];
        buf_bytes(out, letters, std::strlen(letters));
        return;
    }
    utf8_emit(out, v);
}

}  // namespace

void emit_code_text(strbuf* out, const font_info& f, std::uint32_t code) {
    if (tu_emit(out, f, code)) return;
    if (f.kind == FONT_TYPE0) {
        // Identity text: a lone surrogate code has no character of its own.
        utf8_emit(out, (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFDu : code);
        return;
    }
    if (f.differences && code < 256 && f.differences[code] != 0) {
        emit_difference(out, f.differences[code]);
        return;
    }
    if (f.kind == FONT_SIMPLE && f.winansi && code >= 0x80 && code <= 0x9F) {
        const std::uint16_t cp = kWinAnsiHigh[code - 0x80];
        utf8_emit(out, cp ? cp : code);
        return;
    }
    utf8_emit(out, code);
}

std::int64_t code_width(const font_info& f, std::uint32_t code) {
    if (f.kind == FONT_TYPE0) {
        if (f.cid_widths && static_cast<std::int64_t>(code) < f.cid_width_count &&
            f.cid_widths[code] >= 0)
            return f.cid_widths[code];
        return f.default_width;
    }
    if (!f.widths) return 500;
    return code < 256 ? f.widths[code] : 0;
}

}  // namespace lectern
