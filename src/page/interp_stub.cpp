// Placeholder until the interpreter and glyph placement land.
#include "page/interp.h"
#include "page/layout.h"

namespace lectern {
void interp_content_full(page_ctx*, const std::uint8_t*, std::int64_t) {}
std::int64_t skip_inline_dict(const std::uint8_t*, std::int64_t len, std::int64_t) { return len; }
void emit_glyphs(page_ctx*, const font_info*, const std::uint8_t*, std::int64_t) {}
void glyph_layout(page_ctx*, double) {}
}  // namespace lectern
