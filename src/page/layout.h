// Glyph placement: codes of the selected font, their advances, and the
// spaces and line breaks decided from the gaps between glyphs.
#pragma once

#include <cstdint>

#include "fonts/font_info.h"
#include "page/page_ctx.h"

namespace lectern {

void emit_glyphs(page_ctx* ctx, const font_info* font, const std::uint8_t* s, std::int64_t n);

// The thresholds of glyph_layout, fixed while text is shown.
struct line_rule {
    double tol;  // largest baseline change that stays on the line
    double f;    // the size gaps are measured in
};

// The layout state of a context, held apart while text is shown: the text
// bytes written to out could otherwise alias every field.
struct pen {
    double x, y, prev_y, prev_end;
    std::int32_t have_prev;
};

struct glyph_memo_font;

// The strings and adjustments of one text array (or one string), shown
// with one font, size and matrix: between begin and end the context's
// position and text live in the run, and nothing else may touch them.
struct glyph_run {
    page_ctx* ctx;
    const font_info* font;
    bool two_bytes;
    line_rule rule;
    double size, scale_x, tz;
    glyph_memo_font* memo;
    pen at;
    strbuf out;
};

void glyph_run_begin(glyph_run* r, page_ctx* ctx, const font_info* font);
// As emit_glyphs.
void glyph_run_show(glyph_run* r, const std::uint8_t* s, std::int64_t n);
// As apply_adjustment.
void glyph_run_adjust(glyph_run* r, double v);
// Puts the position and text back into the context.
void glyph_run_end(glyph_run* r);

// Appends a line break or spaces before a glyph of advance a, then moves x.
void glyph_layout(page_ctx* ctx, double a);

}  // namespace lectern
