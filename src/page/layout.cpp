// Glyph placement: each code's advance and the line breaks and spaces that
// the gap to the previous glyph calls for.
#include "page/layout.h"

#include <cstring>

#include "page/glyph_memo.h"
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
// A gap becomes spaces only above both of these fractions of the size; each
// space counts half the size.
constexpr double kGapFloor = 0.05;
constexpr double kGapThreshold = 0.12;
constexpr double kGapSpace = 0.5;

// Below these a matrix scale or a horizontal scaling counts as never set.
constexpr double kMinHorizontalScaling = 1e-6;

// The thresholds of glyph_layout, fixed while one string is shown.
struct line_rule {
    double tol;  // largest baseline change that stays on the line
    double f;    // the size gaps are measured in
};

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
    return {tol, f};
}

void place(page_ctx* ctx, const line_rule& r, double a) {
    if (ctx->have_prev) {
        const double dy = ctx->y - ctx->prev_y;
        if (dy < -r.tol || dy > r.tol) {
            buf_byte(&ctx->out, '\n');
        } else {
            const double gap = ctx->x - ctx->prev_end;
            if (gap > kGapFloor * r.f && gap > kGapThreshold * r.f)
                append_spaces(&ctx->out, gap / (r.f * kGapSpace) + 0.5);
        }
    }
    ctx->have_prev = 1;
    ctx->prev_y = ctx->y;
    ctx->prev_end = ctx->x + a;
    ctx->x += a;
}

// Appends the text of code, learning it for the memo when it is short.
void emit_and_learn(strbuf* out, glyph_memo_font* memo, const font_info& font, std::uint32_t code) {
    const std::uint64_t before = out->len;
    emit_code_text(out, font, code);
    // A failed append empties the buffer; then nothing is learned.
    if (!out->data || out->len < before || out->len - before > kMemoTextBytes) return;
    const std::uint64_t got = out->len - before;
    if (got) std::memcpy(memo->text[code], out->data + before, got);
    memo->text_len[code] = static_cast<std::uint8_t>(got);
}

}  // namespace

void glyph_layout(page_ctx* ctx, double a) { place(ctx, rule_of(ctx), a); }

void emit_glyphs(page_ctx* ctx, const font_info* font, const std::uint8_t* s, std::int64_t n) {
    if (!s || n <= 0) return;
    const bool two_bytes = font->kind == FONT_TYPE0 && !font->one_byte_codes;
    const std::int64_t step = two_bytes ? 2 : 1;
    // Showing text changes neither the size nor the matrix.
    const line_rule rule = rule_of(ctx);
    glyph_memo_font* memo = memo_for(&ctx->memo, *font);
    for (std::int64_t i = 0; n - i >= step; i += step) {
        const std::uint32_t code =
            two_bytes ? (static_cast<std::uint32_t>(s[i]) << 8) | s[i + 1] : s[i];
        const bool low = code < static_cast<std::uint32_t>(kMemoCodes);
        const bool known = low && memo->text_len[code] != kMemoUnknown;
        const double w = known ? memo->width[code] : static_cast<double>(code_width(*font, code)) / 1000.0;
        double a = w * ctx->font_size;
        a = scaled_by(a, ctx->tm_scale_x);
        if (ctx->tz_scale > kMinHorizontalScaling) a *= ctx->tz_scale;
        place(ctx, rule, a);
        if (known) {
            buf_bytes(&ctx->out, memo->text[code], memo->text_len[code]);
        } else if (low) {
            memo->width[code] = w;
            emit_and_learn(&ctx->out, memo, *font, code);
        } else {
            emit_code_text(&ctx->out, *font, code);
        }
    }
}

}  // namespace lectern
