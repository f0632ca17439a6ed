// The out-of-line parts of a glyph run: its set-up, the texts the memo
// learns, and long strings.
#include "page/accel/glyph_run.h"

#include <cstring>

#include "page/double_bits.h"

namespace lectern {

void emit_and_learn(strbuf* out, glyph_memo_font* memo, const font_info& font, std::uint32_t code) {
    const std::uint64_t before = out->len;
    emit_code_text(out, font, code);
    // A failed append empties the buffer; then nothing is learned.
    if (!out->data || out->len < before || out->len - before > kMemoTextBytes) return;
    const std::uint64_t got = out->len - before;
    if (got) std::memcpy(memo->text[code], out->data + before, got);
    memo->text_len[code] = static_cast<std::uint8_t>(got);
    if (memo->known_count < kMemoCodes) memo->known[memo->known_count++] = static_cast<std::uint8_t>(code);
}

void glyph_run_setup(glyph_run* r, page_ctx* ctx, const font_info* font) {
    r->rule = line_rule_of(ctx->font_size, ctx->tm_scale_x, ctx->tm_scale_y);
    r->adjust = adjust_rule_of(ctx->font_size, ctx->tm_scale_x);
    r->memo = memo_for(&ctx->memo, *font);
    run_setup& kept = ctx->memo.setup;
    kept.font_index = font == &ctx->font ? ctx->font_index : -1;
    kept.size_bits = double_bits(ctx->font_size);
    kept.scale_x_bits = double_bits(ctx->tm_scale_x);
    kept.scale_y_bits = double_bits(ctx->tm_scale_y);
    kept.tz_bits = double_bits(ctx->tz_scale);
    kept.rule = r->rule;
    kept.adjust = r->adjust;
    kept.memo = r->memo;
    kept.advances_filled = 0;
}

void fill_advances(const glyph_run* r, run_setup* kept) {
    const glyph_memo_font* const memo = r->memo;
    for (int k = kept->advances_filled; k < memo->known_count; ++k) {
        const std::uint8_t code = memo->known[k];
        kept->advance[code] = memo_advance(r, memo->width[code]);
    }
    kept->advances_filled = memo->known_count;
}

void glyph_run_show_long(const glyph_run* r, pen& p, strbuf& out, const std::uint8_t* s, std::int64_t n) {
    // The position and text in locals for the whole string.
    pen at = p;
    strbuf text = out;
    glyph_run_show_with<true>(r, at, text, s, n);
    p = at;
    out = text;
}

}  // namespace lectern
