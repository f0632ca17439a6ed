// Glyph names to Unicode: the built-in list and the name forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fonts/glyph_names.h"
#include "fonts/tables.h"

namespace lectern {
namespace {

// The rows pair names that are easy to mix up, such as Delta (U+2206) with Deltagreek (U+0394) and
// mu (U+00B5) with mugreek (U+03BC).
TEST(FontsGlyphNames, TableTellingRowsAndOrder) {
    struct row {
        const char* name;
        std::uint32_t cp;
    } rows[] = {
        {"controlSTX", 0x0001}, {"controlSOT", 0x0002}, {"space", 0x0020},
        {"quotesingle", 0x0027}, {"quoteright", 0x2019}, {"Delta", 0x2206},
        {"Deltagreek", 0x0394}, {"Omega", 0x2126}, {"Omegagreek", 0x03A9},
        {"mu", 0x00B5}, {"mugreek", 0x03BC}, {"Scedilla", 0x015E},
        {"Tcommaaccent", 0x0162}, {"Euro", 0x20AC}, {"nbspace", 0x00A0},
        {"sfthyphen", 0x00AD}, {"afii10023", 0x0401}, {"H22073", 0x25A1},
        {"musicsharpsign", 0x266F},
        // The first and last entries, reached by the binary search.
        {"A", 0x0041}, {"AE", 0x00C6}, {"zstroke", 0x01B6},
    };
    for (const row& r : rows) EXPECT_EQ(glyph_to_unicode(r.name), r.cp) << r.name;

    EXPECT_STREQ(agl_name(agl_tab[0]), "A");
    EXPECT_STREQ(agl_name(agl_tab[3]), "AEmacron");
    EXPECT_STREQ(agl_name(agl_tab[kAglCount - 1]), "zstroke");
    // The binary search needs ascending strcmp order. The comparison is strict, so a name entered
    // twice fails as well.
    for (int i = 1; i < kAglCount; ++i)
        ASSERT_LT(std::strcmp(agl_name(agl_tab[i - 1]), agl_name(agl_tab[i])), 0) << agl_name(agl_tab[i]);
    // Every entry is found by the search.
    for (int i = 0; i < kAglCount; ++i)
        ASSERT_EQ(glyph_to_unicode(agl_name(agl_tab[i])), agl_tab[i].cp) << agl_name(agl_tab[i]);
}

// A result of 0 means no value. The name is cut at its first dot, so a.b.c reads as a. The uni
// form takes the first four hex digits and ignores further ones, while the u form refuses eight
// digits and values above 0x10FFFF. A surrogate such as uniD800 is returned as it stands. Ligature
// names give 0 here, because one code point cannot hold their letters; latin_ligature handles
// them.
TEST(FontsGlyphNames, NameForms) {
    struct row {
        std::string name;
        std::uint32_t cp;
    } rows[] = {
        {"uni0041", 0x41},
        {"uni00410042", 0x41},
        {"uni0041.sc", 0x41},
        {"uni2019", 0x2019},
        {"uniD800", 0xD800},
        {"uni004", 0},  // uniXXXX needs 7 bytes, and "ni004" is no hex number
        {"u20AC", 0x20AC},
        {"u1F600", 0x1F600},
        {"u10FFFF", 0x10FFFF},
        {"u110000", 0},
        {"u0000", 0},
        {"u12345678", 0},
        {"uXYZW", 0},
        {"a.sc", 0x61},
        {"one.oldstyle", 0x31},
        {"space.alt", 0x20},
        {"u20AC.alt", 0x20AC},
        {"a.b.c", 0x61},
        {".notdef", 0},
        {"f_i", 0},
        {"f_f", 0},
        {"fi", 0},
        {"", 0},
        {std::string(64, 'a') + ".sc", 0},
        {"Aacute", 0xC1},
        {"aacute", 0xE1},
    };
    for (const row& r : rows) EXPECT_EQ(glyph_to_unicode(r.name.c_str()), r.cp) << r.name;
}

// The index follows the order ff, fi, fl, ffi, ffl, and the underscore spelling gives the same
// index as the plain one. The whole name must match: there is no cut at a dot, so fi.alt gives -1
// although glyph_to_unicode would drop such a suffix.
TEST(FontsGlyphNames, LatinLigatures) {
    struct row {
        const char* name;
        int index;
    } rows[] = {
        {"ff", 0}, {"fi", 1}, {"fl", 2}, {"ffi", 3}, {"ffl", 4},
        {"f_f", 0}, {"f_i", 1}, {"f_l", 2}, {"f_f_i", 3}, {"f_f_l", 4},
        {"f_t", -1}, {"fi.alt", -1}, {"T_h", -1}, {"f", -1}, {"", -1}, {"ffl_", -1},
    };
    for (const row& r : rows) EXPECT_EQ(latin_ligature(r.name), r.index) << r.name;
}

}  // namespace
}  // namespace lectern
