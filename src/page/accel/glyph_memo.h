// What are the advance and the text of a low code of a font just shown?
// Kept for the recently shown fonts, so that showing a glyph is a table
// look-up rather than the walk through ToUnicode, Differences and the
// encoding. Both are functions of the font record and the code only, and a
// page's font records and their tables do not change while the page is
// read.
// Bound: kMemoFonts fonts of kMemoCodes codes each, a fixed size per page.
// Held against code_width and emit_code_text of each glyph by the FastGlyphs
// tests (tests/fast_paths_test.cpp, plain_emit_glyphs of
// tests/support/plain_readers.h).
#pragma once

#include <cstdint>

#include "fonts/font_info.h"
#include "page/text_space.h"

namespace lectern {

inline constexpr int kMemoCodes = 256;     // codes below this are kept
inline constexpr int kMemoTextBytes = 8;   // longer texts are not kept
inline constexpr int kMemoFonts = 4;       // fonts kept at once
inline constexpr std::uint8_t kMemoUnknown = 0xFF;

struct glyph_memo_font {
    font_info font;                          // the record, field by field
    bool used = false;
    std::uint8_t text_len[kMemoCodes];       // kMemoUnknown: not yet seen
    // Aligned, so that a code's text is one load at a fixed offset.
    alignas(8) char text[kMemoCodes][kMemoTextBytes];
    double width[kMemoCodes];                // code_width / 1000
    std::uint8_t known[kMemoCodes];          // the codes learned, in order
    int known_count = 0;
};

// What setting up a glyph run derived from the text state last time, with
// the state it came from: a page that shows one glyph per Tj repeats the
// same set-up for every string.
struct run_setup {
    std::int32_t font_index = -1;            // -1: nothing kept
    std::uint64_t size_bits, scale_x_bits, scale_y_bits, tz_bits;
    line_rule rule;
    adjust_rule adjust;
    glyph_memo_font* memo;
    // The advance of each code known to memo at this size and these scales,
    // the same product a glyph's placement forms, for the first
    // advances_filled codes of memo->known: filled up when a long string
    // asks. Glyph runs never overlap (glyph_run_begin checks it) and each
    // takes or replaces this set-up as it begins: it is always the open
    // run's own.
    int advances_filled = 0;
    double advance[kMemoCodes];
};

struct glyph_memo {
    glyph_memo_font fonts[kMemoFonts];
    int next = 0;                            // slot replaced next
    int last = 0;                            // slot found last
    run_setup setup;
};

// The slot for font, emptied and taken over when none holds it yet.
glyph_memo_font* memo_for(glyph_memo* m, const font_info& font);

}  // namespace lectern
