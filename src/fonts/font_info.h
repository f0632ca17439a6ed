// One loaded font: how many bytes a code takes, how far it advances and
// which Unicode text it stands for. This is what the rest of the library
// sees of fonts/: the record and the functions it asks of it, each defined
// in the file named for it (font_info.cpp, font_parse.cpp, utf8.cpp,
// tu_store.cpp, code_text.cpp).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "syntax/buffers.h"

namespace lectern {

enum font_kind : std::int32_t {
    FONT_SIMPLE = 0,  // one byte per code, widths set
    FONT_TYPE0 = 1,   // two-byte big-endian codes, or one with one_byte_codes
    FONT_OTHER = 2,   // one byte per code, no widths: every glyph advances 500
};

// differences entries never hold a surrogate (a glyph name that yields one
// is stored as U+FFFD), so the surrogate range is free for markers: an entry
// kDiffLigatureFirst + i stands for the letters of kDiffLigatures[i].
inline constexpr std::uint16_t kDiffLigatureFirst = 0xDC00;
inline constexpr const char* kDiffLigatures[] = {"ff", "fi", "fl", "ffi", "ffl"};
inline constexpr int kDiffLigatureCount = 5;

// Reset state: every field zero or null, kind FONT_OTHER, default_width 1000.
// The tables are heap blocks owned by the record, except a built-in widths
// table (widths_owned 0). Copies of a record share its blocks and never free.
struct font_info {
    std::int32_t kind = FONT_OTHER;
    const std::int16_t* widths = nullptr;  // 256 entries by code
    std::int32_t widths_owned = 0;
    std::uint8_t winansi = 0;              // 0x80-0x9F read as WinAnsiEncoding
    std::int16_t* cid_widths = nullptr;    // by code; negative: no own width
    std::int32_t cid_width_count = 0;
    std::int64_t default_width = 1000;
    std::uint32_t* tu_map = nullptr;       // ToUnicode word per code
    std::int64_t tu_map_cap = 0;
    std::uint16_t* differences = nullptr;  // 256 code points by code, 0 none;
                                           // see kDiffLigatureFirst
    std::int32_t one_byte_codes = 0;
    std::uint32_t* tu_pool = nullptr;      // records: count, code points...
    std::int64_t tu_pool_len = 0;
    std::int64_t tu_pool_cap = 0;
    // An allocation failed while the font was read, so some of its text or
    // widths are missing: text shown with it would differ from the page's.
    std::int32_t short_of_memory = 0;
};

// Puts the record into the reset state without freeing anything.
void font_reset(font_info* f);

// Frees the record's own tables and resets it.
void font_release(font_info* f);

// Fills f from the font dictionary object e; never fails (at worst the reset
// state, or a record marked short_of_memory).
void font_parse(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                const obj_entry& e, font_info* f);

// Appends cp as UTF-8 (0 writes nothing; surrogates and values above
// U+10FFFF are written as U+FFFD).
void utf8_emit(strbuf* out, std::uint32_t cp);

// Appends the ToUnicode text of code: 1 when the code is mapped (also when
// its text is empty), 0 when not.
int tu_emit(strbuf* out, const font_info& f, std::uint32_t code);

// Appends the text of one code, from ToUnicode, Differences, WinAnsiEncoding
// or the code itself.
void emit_code_text(strbuf* out, const font_info& f, std::uint32_t code);

// Width of a code in thousandths of the text size.
std::int64_t code_width(const font_info& f, std::uint32_t code);

}  // namespace lectern
