// Glyph placement: each code's advance and the line breaks and spaces that
// the gap to the previous glyph calls for.
#include "page/layout.h"

#include "page/accel/glyph_run.h"
#include "page/text_space.h"

namespace lectern {

void glyph_layout(page_ctx* ctx, double a) {
    pen p = pen_of(ctx);
    place(p, &ctx->out, line_rule_of(ctx->font_size, ctx->tm_scale_x, ctx->tm_scale_y), a);
    store_pen(ctx, p);
}

void emit_glyphs(page_ctx* ctx, const font_info* font, const std::uint8_t* s, std::int64_t n) {
    if (!s || n <= 0) return;
    glyph_run r;
    glyph_run_begin(&r, ctx, font);
    glyph_run_show(&r, s, n);
    glyph_run_end(&r);
}

}  // namespace lectern
