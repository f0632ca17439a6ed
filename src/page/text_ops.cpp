// The text operators the interpreter acts on: text state, font selection,
// q/Q, showing strings and array adjustments.
#include "page/text_ops.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fonts/font_info.h"
#include "page/font_table.h"
#include "page/forms.h"
#include "page/interp_run.h"
#include "page/layout.h"
#include "page/text_space.h"

namespace lectern {
namespace {

constexpr double kDefaultFontSize = 10.0;

double top(const interp_run* run, double absent) {
    return run->count > 0 ? run->nums[run->count - 1] : absent;
}

double second(const interp_run* run) {
    return run->count > 1 ? run->nums[run->count - 2] : 0.0;
}

void select_font(page_ctx* ctx, std::int32_t k) {
    ctx->font = font_record(ctx, k);
    ctx->font_set = 1;
    ctx->font_index = k;
}

void op_save(page_ctx* ctx) {
    if (ctx->q_depth < 0) return;
    if (ctx->q_depth < kSavedStates) {
        ctx->saved_font[ctx->q_depth] = ctx->font_set ? ctx->font_index : -1;
        ctx->saved_size[ctx->q_depth] = ctx->font_size;
    }
    // Deeper levels are counted but not saved; the count saturates so that
    // endless q runs cannot overflow it.
    if (ctx->q_depth < INT32_MAX) ++ctx->q_depth;
}

void op_restore(page_ctx* ctx) {
    if (ctx->q_depth <= 0) return;
    --ctx->q_depth;
    if (ctx->q_depth >= kSavedStates) return;
    const std::int32_t k = ctx->saved_font[ctx->q_depth];
    if (k >= 0 && k < ctx->font_count) select_font(ctx, k);
    ctx->font_size = ctx->saved_size[ctx->q_depth];
}

// The leading is text state like the font and Tz and outlives the text
// object: producers (ReportLab among them) set TL in one BT/ET pair and use
// T* in the next, and their lines would run together if BT cleared it.
void op_begin_text(page_ctx* ctx) {
    ctx->line_x = ctx->line_y = ctx->x = ctx->y = 0.0;
    ctx->tm_scale_x = ctx->tm_scale_y = 1.0;
}

void op_font(page_ctx* ctx, const interp_run* run) {
    const double size = top(run, kDefaultFontSize);
    std::int32_t found = -1;
    if (run->has_name)
        found = font_for_name(ctx, reinterpret_cast<const std::uint8_t*>(run->name),
                              static_cast<std::int32_t>(strnlen(run->name, kMaxNameBytes)));
    if (found >= 0) {
        select_font(ctx, found);
    } else {
        ctx->font_set = 0;
        ctx->font_index = -1;
        font_reset(&ctx->font);
    }
    ctx->font_size = size > 0 ? size : kDefaultFontSize;
}


// Only the translation and the column lengths of the matrix are kept: there
// is no rotation or skew in the text state.
void op_matrix(page_ctx* ctx, const interp_run* run) {
    if (run->count < 6) return;
    const double* m = run->nums + run->count - 6;
    ctx->x = ctx->line_x = m[4];
    ctx->y = ctx->line_y = m[5];
    ctx->tm_scale_x = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    ctx->tm_scale_y = std::sqrt(m[2] * m[2] + m[3] * m[3]);
}


}  // namespace

void move_line(page_ctx* ctx, double tx, double ty) {
    assert_no_glyph_run(ctx);
    ctx->line_x += scaled_by(tx, ctx->tm_scale_x);
    ctx->line_y += scaled_by(ty, ctx->tm_scale_y);
    ctx->x = ctx->line_x;
    ctx->y = ctx->line_y;
}

void next_line(page_ctx* ctx) {
    assert_no_glyph_run(ctx);
    const double y = ctx->line_y - scaled_by(ctx->leading, ctx->tm_scale_y);
    ctx->x = ctx->line_x;
    ctx->line_y = ctx->y = y;
}

void op_next_line(page_ctx* ctx, interp_run* run) {
    run->count = 0;
    if (!run->glyphs_open) {
        next_line(ctx);
        return;
    }
    const double y = ctx->line_y - scaled_by(ctx->leading, ctx->tm_scale_y);
    run->at.x = ctx->line_x;
    ctx->line_y = run->at.y = y;
}

void show_string(page_ctx* ctx, const std::uint8_t* s, std::int64_t n) {
    if (!s || n <= 0) return;
    if (ctx->font_set) {
        emit_glyphs(ctx, &ctx->font, s, n);
        return;
    }
    for (std::int64_t i = 0; i < n; ++i) utf8_emit(&ctx->out, s[i]);
}

void show_operand(page_ctx* ctx, interp_run* run) {
    show_string(ctx, run->operand, run->operand_len);
    run->operand = nullptr;
    run->operand_len = 0;
    buf_clear(run->str);
}

void op_show(page_ctx* ctx, interp_run* run) {
    run->count = 0;
    if (!ctx->font_set) {
        close_glyphs(ctx, run);
        show_operand(ctx, run);
        return;
    }
    if (!run->glyphs_open) {
        glyph_run_begin(&run->glyphs, ctx, &ctx->font);
        run->at = run->glyphs.at;
        run->out = run->glyphs.out;
        run->glyphs_open = true;
    }
    glyph_run_show_at(&run->glyphs, run->at, run->out, run->operand, run->operand_len);
    run->operand = nullptr;
    run->operand_len = 0;
    buf_clear(run->str);
}

void apply_adjustment(page_ctx* ctx, double v) {
    assert_no_glyph_run(ctx);
    ctx->x += adjustment_step(&ctx->out, v, ctx->font_size, ctx->tm_scale_x);
}

// Operators that read or move the position or the text, or change the
// font, size, matrix or horizontal scaling, close an open glyph run first
// (Td and Tj, which work with it, are the reader's: see interp_run.h).
void run_operator(page_ctx* ctx, interp_run* run, int code) {
    switch (code) {
        case op_code('q'): op_save(ctx); break;
        case op_code('Q'):
            close_glyphs(ctx, run);
            op_restore(ctx);
            break;
        case op_code('B', 'T'):
            close_glyphs(ctx, run);
            op_begin_text(ctx);
            break;
        case op_code('E', 'T'): break;
        case op_code('T', 'f'):
            close_glyphs(ctx, run);
            op_font(ctx, run);
            break;
        case op_code('T', 'D'): {
            close_glyphs(ctx, run);
            const double ty = top(run, 0.0);
            ctx->leading = -ty;
            move_line(ctx, second(run), ty);
            break;
        }
        case op_code('T', 'm'):
            close_glyphs(ctx, run);
            op_matrix(ctx, run);
            break;
        case op_code('T', 'L'): ctx->leading = top(run, 0.0); break;
        case op_code('T', 'z'):
            close_glyphs(ctx, run);
            ctx->tz_scale = run->count > 0 ? top(run, 0.0) / 100.0 : 1.0;
            break;
        case op_code('D', 'o'):
            close_glyphs(ctx, run);
            if (run->has_name) run_form(ctx, run->name);
            break;
        default: return;  // see operator_acts
    }
    run->count = 0;
}

}  // namespace lectern
