// The built-in font tables (generated into agl_table.cpp and
// std14_tables.cpp by tools/gen_tables.py). Constant data shared by all
// documents; never freed.
#pragma once

#include <cstdint>

namespace lectern {

// A glyph name of the Adobe Glyph List that stands for one code point: the
// name is the NUL-terminated string at agl_names + name_at.
struct agl_entry {
    std::uint16_t name_at;
    std::uint16_t cp;
};

// Sorted by strcmp of the names, for binary search.
inline constexpr int kAglCount = 2972;
extern const char agl_names[];
extern const agl_entry agl_tab[kAglCount];

inline const char* agl_name(const agl_entry& e) { return agl_names + e.name_at; }

// Advance widths of the standard 14 fonts in thousandths of the text size,
// by one-byte code: the Latin fonts at their WinAnsiEncoding codes, Symbol
// and ZapfDingbats at their built-in codes; 0 where no glyph stands.
extern const std::int16_t courier_widths[256];
extern const std::int16_t courier_bold_widths[256];
extern const std::int16_t courier_oblique_widths[256];
extern const std::int16_t courier_boldoblique_widths[256];
extern const std::int16_t helvetica_widths[256];
extern const std::int16_t helvetica_bold_widths[256];
extern const std::int16_t helvetica_oblique_widths[256];
extern const std::int16_t helvetica_boldoblique_widths[256];
extern const std::int16_t times_roman_widths[256];
extern const std::int16_t times_bold_widths[256];
extern const std::int16_t times_italic_widths[256];
extern const std::int16_t times_bolditalic_widths[256];
extern const std::int16_t symbol_widths[256];
extern const std::int16_t zapfdingbats_widths[256];

}  // namespace lectern
