// Picking a standard 14 font's built-in widths by its base font name.
#include <cstring>

#include "fonts/font_steps.h"
#include "fonts/tables.h"
#include "syntax/bytes.h"

namespace lectern {
namespace {

struct std14_name {
    const char* name;
    const std::int16_t* widths;
};

// Longer names first, so that Courier-Bold is not taken for Courier.
constexpr std14_name kStd14[] = {
    {"Courier-BoldOblique", courier_boldoblique_widths},
    {"Courier-Oblique", courier_oblique_widths},
    {"Courier-Bold", courier_bold_widths},
    {"Courier", courier_widths},
    {"Helvetica-BoldOblique", helvetica_boldoblique_widths},
    {"Helvetica-Oblique", helvetica_oblique_widths},
    {"Helvetica-Bold", helvetica_bold_widths},
    {"Helvetica", helvetica_widths},
    {"Symbol", symbol_widths},
    {"Times-BoldItalic", times_bolditalic_widths},
    {"Times-Bold", times_bold_widths},
    {"Times-Italic", times_italic_widths},
    {"Times-Roman", times_roman_widths},
    {"ZapfDingbats", zapfdingbats_widths},
};

// ASCII-only case folding: the locale must not change which font matches.
bool contains_nocase(const char* hay, const char* needle) {
    const std::size_t n = std::strlen(needle);
    for (const char* h = hay; *h; ++h) {
        std::size_t i = 0;
        while (i < n && h[i] &&
               ascii_lower(static_cast<std::uint8_t>(h[i])) ==
                   ascii_lower(static_cast<std::uint8_t>(needle[i])))
            ++i;
        if (i == n) return true;
    }
    return false;
}

}  // namespace

const std::int16_t* std14_widths_for(const char* name) {
    if (!name[0]) return nullptr;
    for (const std14_name& s : kStd14)
        if (contains_nocase(name, s.name)) return s.widths;
    return nullptr;
}

}  // namespace lectern
