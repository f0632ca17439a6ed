// The Differences array of a simple font's encoding: glyph names by code.
#include <cstdlib>
#include <cstring>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "fonts/font_steps.h"
#include "fonts/glyph_names.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Fills a font's 256-entry table of code points from its Differences array. read_differences finds
// the encoding, inline or by reference, and passes the key's position to read_array, which stores
// what difference_value makes of each name. The table is allocated only when an array is found, so
// f->differences stays null for other fonts.
constexpr std::size_t kMaxGlyphName = 63;

bool ends_glyph_name(std::uint8_t c) {
    return c == 0 || std::strchr(" \t\r\n/[]<>()%", c) != nullptr;
}

// The value stored for a glyph name, 0 for none.
std::uint16_t difference_value(const char* name) {
    // Tried before the code point lookup, so that "fi" is stored as the marker 0xDC01 and
    // emit_code_text can write its two letters.
    const int lig = latin_ligature(name);
    if (lig >= 0) return static_cast<std::uint16_t>(kDiffLigatureFirst + lig);
    const std::uint32_t cp = glyph_to_unicode(name);
    // Entries are 16 bits wide, so a name for a higher code point counts as unmapped.
    if (cp < 1 || cp > 0xFFFF) return 0;
    // Surrogates write U+FFFD anyway; their range carries the ligature marks.
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0xFFFD;
    return static_cast<std::uint16_t>(cp);
}

// The array after the key at key_pos (its "/"), within buf[.., end).
void read_array(const std::uint8_t* buf, std::int64_t end, std::int64_t key_pos,
                font_info* f) {
    std::int64_t p = skip_ws(buf, key_pos + 12, end);  // "/Differences"
    if (p >= end || buf[p] != '[') return;
    auto* table = static_cast<std::uint16_t*>(std::calloc(256, sizeof(std::uint16_t)));
    if (!table) {
        f->short_of_memory = 1;
        return;
    }
    f->differences = table;
    ++p;
    // A number sets the current code and each name advances it: [65 /A /B 200 /fi] sets entries
    // 65, 66 and 200.
    std::int64_t code = 0;
    while (p < end && buf[p] != ']') {
        const std::uint8_t c = buf[p];
        if (is_digit(c)) {
            const std::int64_t before = p;
            code = parse_int_at(buf, end, &p);
            // Without this exit a number that does not move p would loop forever.
            if (p == before) return;
        } else if (c == '/') {
            ++p;
            const std::int64_t start = p;
            while (p < end && !ends_glyph_name(buf[p])) ++p;
            std::size_t n = static_cast<std::size_t>(p - start);
            // Only the copy is cut; p already stands after the full name.
            if (n > kMaxGlyphName) n = kMaxGlyphName;
            if (code >= 0 && code <= 255) {
                char name[kMaxGlyphName + 1];
                std::memcpy(name, buf + start, n);
                name[n] = '\0';
                const std::uint16_t v = difference_value(name);
                if (v) table[code] = v;
            }
            // Names at codes outside the table still advance the code; stopping at INT64_MAX
            // avoids signed overflow.
            if (code < INT64_MAX) ++code;
        } else {
            ++p;
        }
    }
}

}  // namespace

void read_differences(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                      const dict_span& font, font_info* f) {
    const std::int64_t key = find_name(font.buf, font.end, font.start, font.end, "Encoding");
    if (key < 0) return;
    std::int64_t p = skip_ws(font.buf, key + 9, font.end);
    if (p >= font.end) return;
    if (is_digit(font.buf[p])) {
        const std::int64_t num = parse_int_at(font.buf, font.end, &p);
        if (num <= 0) return;
        const obj_entry* e = find_obj(objs, num);
        dict_span enc;
        if (!e || !dict_span_of(data, len, *e, &enc)) return;
        // A span over the file's own bytes must not run beyond len.
        if (enc.buf == data && enc.end > len) enc.end = len;
        const std::int64_t d = find_name(enc.buf, enc.end, enc.start, enc.end, "Differences");
        if (d >= 0) read_array(enc.buf, enc.end, d, f);
        return;
    }
    if (font.buf[p] == '<' && p + 1 < font.end && font.buf[p + 1] == '<') {
        const std::int64_t d = find_name(font.buf, font.end, p, font.end, "Differences");
        if (d >= 0) read_array(font.buf, font.end, d, f);
    }
}

}  // namespace lectern
