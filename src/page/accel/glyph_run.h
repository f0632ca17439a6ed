// Where does each glyph of a string go, and what spaces and line breaks
// come before it? The hot path of glyph placement, inline so that the
// readers of text arrays and strings keep the position in registers: a
// glyph run holds the context's position and text while strings of one
// font, size and matrix are shown, and each code's advance and text come
// from the memo.
// Bound: no memory of its own; the same work per glyph as the plain
// placement.
// Held against placing each glyph through glyph_layout by the FastGlyphs
// tests (tests/fast_paths_test.cpp, plain_emit_glyphs and plain_run_array
// of tests/support/plain_readers.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "fonts/font_info.h"
#include "page/accel/glyph_memo.h"
#include "page/double_bits.h"
#include "page/page_ctx.h"
#include "page/text_space.h"
#include "syntax/buffers.h"

namespace lectern {

// A horizontal scaling at or below this counts as never set (100 %).
inline constexpr double kMinHorizontalScaling = 1e-6;

// The layout state of a context, held apart while text is shown: the text
// bytes written to out could otherwise alias every field.
struct pen {
    double x, y, prev_y, prev_end;
    std::int32_t have_prev;
};

inline pen pen_of(const page_ctx* ctx) {
    assert_no_glyph_run(ctx);
    return {ctx->x, ctx->y, ctx->prev_y, ctx->prev_end, ctx->have_prev};
}

// y is not stored: placing glyphs never moves the baseline.
inline void store_pen(page_ctx* ctx, const pen& p) {
    assert_no_glyph_run(ctx);
    ctx->x = p.x;
    ctx->prev_y = p.prev_y;
    ctx->prev_end = p.prev_end;
    ctx->have_prev = p.have_prev;
}

// Between begin and end the context's position and text live in the run,
// and nothing else may touch them.
struct glyph_run {
    page_ctx* ctx;
    const font_info* font;
    bool two_bytes;
    line_rule rule;
    double size, scale_x, tz;
    adjust_rule adjust;
    glyph_memo_font* memo;
    pen at;
    strbuf out;
};

// Derives the run's thresholds, adjustment rule and memo slot afresh and
// keeps them in ctx->memo.setup.
void glyph_run_setup(glyph_run* r, page_ctx* ctx, const font_info* font);

inline void glyph_run_begin(glyph_run* r, page_ctx* ctx, const font_info* font) {
    r->ctx = ctx;
    r->font = font;
    r->two_bytes = font->kind == FONT_TYPE0 && !font->one_byte_codes;
    r->size = ctx->font_size;
    r->scale_x = ctx->tm_scale_x;
    r->tz = ctx->tz_scale;
    // The selected record is the copy of fonts[font_index], and a page's
    // font table only grows: the index names the record. Compared bit for
    // bit, so that a signed zero or a NaN sets the run up afresh.
    const run_setup& kept = ctx->memo.setup;
    const bool same =
        font == &ctx->font && ctx->font_index >= 0 && kept.font_index == ctx->font_index &&
        ((kept.size_bits ^ double_bits(ctx->font_size)) |
         (kept.scale_x_bits ^ double_bits(ctx->tm_scale_x)) |
         (kept.scale_y_bits ^ double_bits(ctx->tm_scale_y)) |
         (kept.tz_bits ^ double_bits(ctx->tz_scale))) == 0;
    if (same) {
        r->rule = kept.rule;
        r->adjust = kept.adjust;
        r->memo = kept.memo;
    } else {
        glyph_run_setup(r, ctx, font);
    }
    r->at = pen_of(ctx);
    r->out = ctx->out;
#ifndef NDEBUG
    ctx->glyph_run_open = true;
#endif
}

// Puts the position and text back into the context.
inline void glyph_run_end(glyph_run* r) {
#ifndef NDEBUG
    r->ctx->glyph_run_open = false;
#endif
    r->ctx->out = r->out;
    store_pen(r->ctx, r->at);
}

// Appends the text of a code below kMemoCodes, learning it for the memo
// when it is short.
void emit_and_learn(strbuf* out, glyph_memo_font* memo, const font_info& font, std::uint32_t code);

// A line break or spaces before a glyph of advance a, then the move.
inline void place(pen& p, strbuf* out, const line_rule& r, double a) {
    if (p.have_prev) {
        const double dy = p.y - p.prev_y;
        if (dy < -r.tol || dy > r.tol) {
            buf_byte(out, '\n');
        } else {
            const double gap = p.x - p.prev_end;
            if (gap > r.gap_floor && gap > r.gap_threshold)
                append_spaces(out, gap / (r.f * kGapSpace) + 0.5);
        }
    }
    p.have_prev = 1;
    p.prev_y = p.y;
    p.prev_end = p.x + a;
    p.x += a;
}

// The advance of a glyph of width w (in text space units) in the run: the
// product glyph_run_show_with forms, in the same order.
inline double memo_advance(const glyph_run* r, double w) {
    double a = w * r->size;
    a = scaled_by(a, r->scale_x);
    if (r->tz > kMinHorizontalScaling) a *= r->tz;
    return a;
}

// Fills kept->advance for the codes the run's memo learned since it was last
// filled; kept is the run's own set-up.
void fill_advances(const glyph_run* r, run_setup* kept);

// The advances (from the set-up) and texts of s[i] on while their codes
// are in the memo, added to x and written at data + len (room checked by the
// caller). Returns where it stopped.
inline std::int64_t add_known_advances(const glyph_memo_font* memo, const double* advance, const std::uint8_t* s,
                                       std::int64_t i, std::int64_t n, char* data, std::uint64_t& len, double& x) {
    // Codes as size_t: an int index makes the compiler add and widen it
    // again for each table.
    for (; i < n; ++i) {
        const std::size_t code = s[i];
        const std::uint8_t text_len = memo->text_len[code];
        if (text_len == kMemoUnknown) break;
        x += advance[code];
        std::memcpy(data + len, memo->text[code], 8);
        len += text_len;
    }
    return i;
}

// The glyphs of a one-byte font from s[i] on, after the first of their
// string, while their codes are in the memo: as the loop below shows them
// (no line change or gap can arise after the first glyph), but with the
// room for all of them checked once. Returns where it stopped.
// Always inlined: out of line, the position and text would go through
// memory.
[[gnu::always_inline]] inline std::int64_t show_known_bytes(const glyph_run* r, pen& p, strbuf& out,
                                                            const std::uint8_t* s, std::int64_t i, std::int64_t n) {
    // Each glyph copies eight bytes, and a NUL follows the text.
    if (!out.data || out.cap - out.len <= 8 * static_cast<std::uint64_t>(n - i)) return i;
    const glyph_memo_font* const memo = r->memo;
    std::uint64_t len = out.len;
    double x = p.x;
    const std::int64_t from = i;
    run_setup& kept = r->ctx->memo.setup;
    if (kept.advances_filled != memo->known_count) fill_advances(r, &kept);
    i = add_known_advances(memo, kept.advance, s, i, n, out.data, len, x);
    if (i == from) return i;
    out.data[len] = '\0';
    out.len = len;
    p.x = p.prev_end = x;
    return i;
}

// As emit_glyphs, with the run's position and text in p and out: a reader
// of many strings keeps them in its own locals between strings.
// Bulk: show_known_bytes takes over after each glyph shown one by one (for
// long strings; short ones would only pay for its checks).
// Always inlined, for the same reason as show_known_bytes.
template <bool Bulk>
[[gnu::always_inline]] inline void glyph_run_show_with(const glyph_run* r, pen& p, strbuf& out, const std::uint8_t* s,
                                                       std::int64_t n) {
    if (!s || n <= 0) return;
    const bool two_bytes = r->two_bytes;
    const std::int64_t step = two_bytes ? 2 : 1;
    const font_info& font = *r->font;
    glyph_memo_font* const memo = r->memo;
    for (std::int64_t i = 0; n - i >= step;) {
        const std::uint32_t code = two_bytes ? (static_cast<std::uint32_t>(s[i]) << 8) | s[i + 1] : s[i];
        const bool low = code < static_cast<std::uint32_t>(kMemoCodes);
        const bool known = low && memo->text_len[code] != kMemoUnknown;
        const double w = known ? memo->width[code] : static_cast<double>(code_width(font, code)) / 1000.0;
        double a = w * r->size;
        a = scaled_by(a, r->scale_x);
        if (r->tz > kMinHorizontalScaling) a *= r->tz;
        if (i == 0) {
            place(p, &out, r->rule, a);
        } else {
            // After the first glyph of a string y equals prev_y and x equals
            // prev_end (both are the same sum), so place would find no line
            // change and no gap (the thresholds are never negative, and a
            // NaN compares false): only the move is left.
            p.prev_end = p.x + a;
            p.x += a;
        }
        if (known) {
            buf_small(&out, memo->text[code], memo->text_len[code]);
        } else {
            strbuf t = out;  // as in buf_grow_held: out's address stays here
            if (low) {
                memo->width[code] = w;
                emit_and_learn(&t, memo, font, code);
            } else {
                emit_code_text(&t, font, code);
            }
            out = t;
        }
        i += step;
        if (Bulk && !two_bytes && i < n) i = show_known_bytes(r, p, out, s, i, n);
    }
}

// Strings of at least this many bytes take glyph_run_show_long.
inline constexpr std::int64_t kLongStringBytes = 8;

// glyph_run_show_with for a long string, out of line.
void glyph_run_show_long(const glyph_run* r, pen& p, strbuf& out, const std::uint8_t* s, std::int64_t n);

inline void glyph_run_show_at(const glyph_run* r, pen& p, strbuf& out, const std::uint8_t* s, std::int64_t n) {
    if (n >= kLongStringBytes)
        glyph_run_show_long(r, p, out, s, n);
    else
        glyph_run_show_with<false>(r, p, out, s, n);
}

// As emit_glyphs.
inline void glyph_run_show(glyph_run* r, const std::uint8_t* s, std::int64_t n) {
    pen p = r->at;
    strbuf out = r->out;
    glyph_run_show_at(r, p, out, s, n);
    r->at = p;
    r->out = out;
}

// As apply_adjustment, with the run's position and text in p and out.
inline void glyph_run_adjust_at(const glyph_run* r, pen& p, strbuf& out, double v) {
    p.x += adjustment_step(&out, v, r->adjust);
}

}  // namespace lectern
