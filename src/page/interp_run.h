// What one run of the content-stream interpreter keeps besides the page
// context: its operands and scratch storage. Shared by the files of the
// interpreter only.
//
// The reader (read_token in interp.cpp) handles four operators itself: T*
// (which no letter run can hold whole), ID (its inline image data follows),
// and Tj and Td (op_show, and the runs of "x y Td <..> Tj" in
// run_glyph_moves, which keep a glyph run open across them). Every other
// operator goes to run_operator (text_ops.h).
#pragma once

#include <cstdint>

#include "page/accel/glyph_run.h"
#include "page/page_ctx.h"
#include "syntax/buffers.h"
#include "syntax/name_refs.h"

namespace lectern {

inline constexpr int kMaxOperands = 32;
// The names that resource dictionaries can give; a longer name operand is
// read whole and names nothing.
inline constexpr int kMaxNameBytes = kNameRefNameSize - 1;
inline constexpr int kMaxTokenLetters = 15;
// Hex strings of text are short; longer ones take the general reader.
inline constexpr int kDirectHexBytes = 64;

struct interp_run {
    double nums[kMaxOperands] = {};
    std::int32_t count = 0;          // numbers on the stack
    // The string operand: an escape-free literal's bytes in the content
    // itself, a short hex string decoded into hex, or any other string read
    // into str.
    const std::uint8_t* operand = nullptr;
    std::int64_t operand_len = 0;
    std::uint8_t hex[kDirectHexBytes];
    // Where other strings are read: the page's buffer for its own content;
    // a form's string must not overwrite the one its Do stands between, so
    // a form's run has own_str.
    strbuf* str = nullptr;
    strbuf own_str;
    char name[kMaxNameBytes + 1] = {};
    bool has_name = false;
    // Storage for the strings of arrays and of skipped dictionaries: the
    // page's, reused from one array, content stream and form to the next (a
    // page of a million TJ arrays must not cost a fresh block per array). A
    // form runs only from an operator, while no string is held there.
    strbuf* scratch = nullptr;
    // Pages that place glyphs one by one alternate "x y Td" and "<..> Tj":
    // the glyph run of their Tj stays open across the Td, T* and operands
    // between them, so it is set up once for the sequence. While it is
    // open the context's position and text live in at and out; whatever
    // else reads or moves them, or changes the text state, closes it first.
    bool glyphs_open = false;
    glyph_run glyphs;
    pen at;
    strbuf out;
};

// Puts an open glyph run's position and text back into the context.
inline void close_glyphs(page_ctx* ctx, interp_run* run) {
    if (!run->glyphs_open) return;
    run->glyphs.at = run->at;
    run->glyphs.out = run->out;
    glyph_run_end(&run->glyphs);
    ctx->y = run->at.y;
    run->glyphs_open = false;
}

// Empties a buffer but keeps its storage for the next string.
inline void buf_clear(strbuf* b) {
    b->len = 0;
    if (b->data) b->data[0] = '\0';
}

}  // namespace lectern
