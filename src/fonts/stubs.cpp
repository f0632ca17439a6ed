// Placeholders until font loading lands.
#include "fonts/font_info.h"

namespace lectern {
// Implements the font functions without reading any font: records are only reset, no text is
// written, no code counts as mapped, and every code is 500 wide.
void font_reset(font_info* f) { *f = font_info{}; }
void font_release(font_info* f) { font_reset(f); }
void font_parse(const std::uint8_t*, std::int64_t, const objvec&, const obj_entry&, font_info* f) {
    font_reset(f);
}
void utf8_emit(strbuf*, std::uint32_t) {}
int tu_emit(strbuf*, const font_info&, std::uint32_t) { return 0; }
void emit_code_text(strbuf*, const font_info&, std::uint32_t) {}
std::int64_t code_width(const font_info&, std::uint32_t) { return 500; }
}  // namespace lectern
