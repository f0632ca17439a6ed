// What one run of the content-stream interpreter keeps besides the page
// context: its operands and scratch storage. Shared by the files of the
// interpreter only.
//
// The reader (read_token in interp.cpp) handles four operators itself: T*
// (which no letter run can hold whole), ID (its inline image data follows),
// and Tj and Td (op_show, and the runs of "x y Td <..> Tj" in
// run_glyph_moves, which keep a glyph run open across them). Every other
// operator that acts goes to run_operator (operator_acts in text_ops.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "page/accel/glyph_run.h"
#include "page/page_ctx.h"
#include "syntax/buffers.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"
#include "syntax/name_refs.h"

namespace lectern {

inline constexpr int kMaxOperands = 32;
// The names that resource dictionaries can give; a longer name operand is
// read whole and names nothing.
inline constexpr int kMaxNameBytes = kNameRefNameSize - 1;
inline constexpr int kMaxTokenLetters = 15;
// Hex strings of text are short; longer ones take the general reader.
inline constexpr int kDirectHexBytes = 64;

// Advances of glyphs placed one by one, by their digits: such pages repeat
// a few hundred distinct fractions thousands of times, and summing a
// fraction's digits is a chain of dependent floating-point steps. A number
// is a function of its digits alone, so the double kept is the one
// parse_number_from gives.
inline constexpr int kFractionMemoBits = 8;

struct fraction_memo_slot {
    std::uint64_t whole, digits;  // digits 0: empty (the count is in the top byte)
    double v;                     // the value without its sign
};

struct fraction_memo {
    bool ready = false;           // slots emptied, on first use
    fraction_memo_slot slots[1 << kFractionMemoBits];
};

inline constexpr std::int64_t kFractionMemoRoom = 32;

// parse_number_from from i (len - i >= kFractionMemoRoom), its answers for
// numbers of one to nine integer digits and up to seven fraction digits
// kept in m: the same value and position.
inline double parse_number_memo(fraction_memo* m, const std::uint8_t* data, std::int64_t len, std::int64_t i,
                                std::int64_t* pos) {
    const bool neg = data[i] == '-';
    std::int64_t k = i + (neg || data[i] == '+');
    const std::int64_t first = k;
    std::uint64_t whole = 0;
    while (k - first < 9 && is_digit(data[k])) whole = whole * 10 + (data[k++] - '0');
    if (k == first || data[k] != '.') return parse_number_from(data, len, i, pos);
    std::uint64_t x;
    const int n = leading_digits(data + k + 1, &x);
    if (n == 8) return parse_number_from(data, len, i, pos);
    const std::uint64_t digits = (x & ((std::uint64_t{1} << (8 * n)) - 1)) | (static_cast<std::uint64_t>(n + 1) << 56);
    fraction_memo_slot& s =
        m->slots[((whole * 0x9E3779B97F4A7C15u) ^ (digits * 0xC2B2AE3D27D4EB4Fu)) >> (64 - kFractionMemoBits)];
    if (!m->ready) {
        std::memset(m->slots, 0, sizeof m->slots);
        m->ready = true;
    }
    if (s.digits == digits && s.whole == whole) {
        *pos = k + 1 + n;
        return neg ? -s.v : s.v;
    }
    std::int64_t q = -1;
    const double v = parse_number_from(data, len, i, &q);
    if (q < 0) return v;
    *pos = q;
    if (q == k + 1 + n) s = {whole, digits, neg ? -v : v};
    return v;
}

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
    // The advances of glyphs placed one by one (open_glyph_moves).
    fraction_memo fractions;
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
