// Glyph placement: each code's advance and the line breaks and spaces that
// the gap to the previous glyph calls for.
#include "page/layout.h"

#include <bit>
#include <cstring>

#include "page/accel/glyph_memo.h"
#include "page/accel/glyph_run.h"
#include "page/text_space.h"

namespace lectern {
namespace {

// A line change is anything further than this from the previous baseline,
// in font-size units, but never more than half a unit of text space.
constexpr double kLineTolerance = 0.2;
constexpr double kMaxLineTolerance = 0.5;
// Sizes at or below this are taken as kSmallSizeStandIn for the thresholds:
// such text is usually drawn at size 1 and scaled up by the text matrix.
constexpr double kSmallSize = 1.0;
constexpr double kSmallSizeStandIn = 10.0;
constexpr double kSmallSizeTolerance = 2.0;

line_rule rule_of(const page_ctx* ctx) {
    double tol = kSmallSizeTolerance;
    double f = kSmallSizeStandIn;
    if (ctx->font_size > kSmallSize) {
        tol = kLineTolerance * ctx->font_size;
        f = ctx->font_size;
    }
    f = scaled_by(f, ctx->tm_scale_x);
    tol = scaled_by(tol, ctx->tm_scale_y);
    if (tol > kMaxLineTolerance) tol = kMaxLineTolerance;
    return {tol, f, kGapFloor * f, kGapThreshold * f};
}

}  // namespace

void emit_and_learn(strbuf* out, glyph_memo_font* memo, const font_info& font, std::uint32_t code) {
    const std::uint64_t before = out->len;
    emit_code_text(out, font, code);
    // A failed append empties the buffer; then nothing is learned.
    if (!out->data || out->len < before || out->len - before > kMemoTextBytes) return;
    const std::uint64_t got = out->len - before;
    if (got) std::memcpy(memo->text[code], out->data + before, got);
    memo->text_len[code] = static_cast<std::uint8_t>(got);
}

void glyph_layout(page_ctx* ctx, double a) {
    pen p = pen_of(ctx);
    place(p, &ctx->out, rule_of(ctx), a);
    store_pen(ctx, p);
}

void glyph_run_setup(glyph_run* r, page_ctx* ctx, const font_info* font) {
    r->rule = rule_of(ctx);
    r->adjust = adjust_rule_of(ctx->font_size, ctx->tm_scale_x);
    r->memo = memo_for(&ctx->memo, *font);
    run_setup& kept = ctx->memo.setup;
    kept.font_index = font == &ctx->font ? ctx->font_index : -1;
    kept.size_bits = std::bit_cast<std::uint64_t>(ctx->font_size);
    kept.scale_x_bits = std::bit_cast<std::uint64_t>(ctx->tm_scale_x);
    kept.scale_y_bits = std::bit_cast<std::uint64_t>(ctx->tm_scale_y);
    kept.tz_bits = std::bit_cast<std::uint64_t>(ctx->tz_scale);
    kept.rule = r->rule;
    kept.adjust = r->adjust;
    kept.memo = r->memo;
}

void glyph_run_show_long(const glyph_run* r, pen& p, strbuf& out, const std::uint8_t* s, std::int64_t n) {
    // The position and text in locals for the whole string.
    pen at = p;
    strbuf text = out;
    glyph_run_show_with<true>(r, at, text, s, n);
    p = at;
    out = text;
}

void emit_glyphs(page_ctx* ctx, const font_info* font, const std::uint8_t* s, std::int64_t n) {
    if (!s || n <= 0) return;
    glyph_run r;
    glyph_run_begin(&r, ctx, font);
    glyph_run_show(&r, s, n);
    glyph_run_end(&r);
}

}  // namespace lectern
