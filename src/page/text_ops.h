// The text operators the interpreter acts on: text state, font selection,
// q/Q, showing strings and array adjustments.
#pragma once

#include <cstdint>

#include "page/interp_run.h"
#include "page/page_ctx.h"
#include "page/text_space.h"

namespace lectern {

// The operator named by one or two letters, as one number: a content
// stream is mostly operators, and most of them are not text operators.
constexpr int op_code(char a, char b = 0) { return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b); }

// Whether run_operator acts on the operator of this code; every other
// operator (of any length) is passed over with its operands left on the
// stack, so the reader need not call it.
constexpr bool operator_acts(int code) {
    switch (code) {
        case op_code('q'): case op_code('Q'): case op_code('B', 'T'): case op_code('E', 'T'):
        case op_code('T', 'f'): case op_code('T', 'D'): case op_code('T', 'm'): case op_code('T', 'L'):
        case op_code('T', 'z'): case op_code('D', 'o'):
            return true;
        default:
            return false;
    }
}

// Runs the operator of this op_code, one that operator_acts on and the
// reader does not handle itself (interp_run.h lists those).
void run_operator(page_ctx* ctx, interp_run* run, int code);

// Moves the start of the line by (tx, ty) in text space and goes there.
void move_line(page_ctx* ctx, double tx, double ty);

// Td: move_line by the top two operands, then empties the stack. Inline:
// pages that place words or glyphs one by one are mostly Td and Tj.
inline void op_next_line_at(page_ctx* ctx, interp_run* run) {
    const double tx = run->count > 1 ? run->nums[run->count - 2] : 0.0;
    const double ty = run->count > 0 ? run->nums[run->count - 1] : 0.0;
    run->count = 0;
    if (!run->glyphs_open) {
        move_line(ctx, tx, ty);
        return;
    }
    ctx->line_x += scaled_by(tx, ctx->tm_scale_x);
    ctx->line_y += scaled_by(ty, ctx->tm_scale_y);
    run->at.x = ctx->line_x;
    run->at.y = ctx->line_y;
}

// T*: to the start of the next line, one leading down.
void next_line(page_ctx* ctx);

// T* as an operator: next_line, then empties the stack.
void op_next_line(page_ctx* ctx, interp_run* run);

// Shows the string operand (Tj), then empties it.
void show_operand(page_ctx* ctx, interp_run* run);

// Tj: show_operand, then empties the stack.
void op_show(page_ctx* ctx, interp_run* run);

// Shows n string bytes: through glyph placement with a font selected, else
// byte by byte as Latin-1.
void show_string(page_ctx* ctx, const std::uint8_t* s, std::int64_t n);

// A number inside a text array: moves x back by v thousandths of the font
// size and appends spaces for a wide enough leftward gap.
void apply_adjustment(page_ctx* ctx, double v);

}  // namespace lectern
