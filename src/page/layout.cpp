// Glyph placement: each code's advance and the line breaks and spaces that
// the gap to the previous glyph calls for.
#include "page/layout.h"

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

}  // namespace

void glyph_layout(page_ctx* ctx, double a) {
    if (ctx->have_prev) {
        double tol = kSmallSizeTolerance;
        double f = kSmallSizeStandIn;
        if (ctx->font_size > kSmallSize) {
            tol = kLineTolerance * ctx->font_size;
            f = ctx->font_size;
        }
        f = scaled_by(f, ctx->tm_scale_x);
        tol = scaled_by(tol, ctx->tm_scale_y);
        if (tol > kMaxLineTolerance) tol = kMaxLineTolerance;

        const double dy = ctx->y - ctx->prev_y;
        if (dy < -tol || dy > tol) {
            buf_bytes(&ctx->out, "\n", 1);
        } else {
            const double gap = ctx->x - ctx->prev_end;
            if (gap > kGapFloor * f && gap > kGapThreshold * f)
                append_spaces(&ctx->out, gap / (f * kGapSpace) + 0.5);
        }
    }
    ctx->have_prev = 1;
    ctx->prev_y = ctx->y;
    ctx->prev_end = ctx->x + a;
    ctx->x += a;
}

void emit_glyphs(page_ctx* ctx, const font_info* font, const std::uint8_t* s, std::int64_t n) {
    if (!s || n <= 0) return;
    const bool two_bytes = font->kind == FONT_TYPE0 && !font->one_byte_codes;
    const std::int64_t step = two_bytes ? 2 : 1;
    for (std::int64_t i = 0; n - i >= step; i += step) {
        const std::uint32_t code =
            two_bytes ? (static_cast<std::uint32_t>(s[i]) << 8) | s[i + 1] : s[i];
        double a = static_cast<double>(code_width(*font, code)) / 1000.0 * ctx->font_size;
        a = scaled_by(a, ctx->tm_scale_x);
        if (ctx->tz_scale > kMinHorizontalScaling) a *= ctx->tz_scale;
        glyph_layout(ctx, a);
        emit_code_text(&ctx->out, *font, code);
    }
}

}  // namespace lectern
