// Glyph placement: codes of the selected font, their advances, and the
// spaces and line breaks decided from the gaps between glyphs.
#pragma once

#include <cstdint>

#include "fonts/font_info.h"
#include "page/page_ctx.h"

namespace lectern {

// Shows the n codes of s in font, one glyph run from the context's text
// state.
void emit_glyphs(page_ctx* ctx, const font_info* font, const std::uint8_t* s, std::int64_t n);

// Appends a line break or spaces before a glyph of advance a, then moves x.
void glyph_layout(page_ctx* ctx, double a);

}  // namespace lectern
