// font_parse over font dictionaries the way producers write them: the kind,
// the code length, widths and the text of codes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fonts/tables.h"
#include "font_fixture.h"

namespace lectern {
namespace {

using test::code_text;
using test::font_fixture;
using test::pdf_builder;

TEST(FontsParse, KindAndTablesByDictionary) {
    struct row {
        const char* name;
        std::string dict;
        std::int32_t kind;
        // Compared by address, not by content: a standard font must point at the shared built-in
        // table itself.
        const std::int16_t* widths;  // expected built-in table, or nullptr
        // A standard font has 1 here whatever its /Encoding says, as the row with MacRomanEncoding
        // shows. Another simple font gets 1 when the full name WinAnsiEncoding stands within its
        // own dictionary, even inside a nested one.
        int winansi;
    } rows[] = {
        {"standard 14 with WinAnsi",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
         FONT_SIMPLE, helvetica_widths, 1},
        {"subset standard 14 ignores own widths and encoding",
         "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Helvetica-Bold /FirstChar 32 "
         "/Widths [1 2 3] /Encoding /MacRomanEncoding >>",
         FONT_SIMPLE, helvetica_bold_widths, 1},
        {"TrueType not standard", "<< /Subtype /TrueType /BaseFont /Arial,Bold /FirstChar 32 /Widths [250] >>",
         FONT_OTHER, nullptr, 0},
        {"TrueType named like Courier", "<< /Subtype /TrueType /BaseFont /CourierNewPSMT >>",
         FONT_SIMPLE, courier_widths, 1},
        {"lower-case standard name", "<< /Subtype /Type1 /BaseFont /helvetica-boldoblique >>",
         FONT_SIMPLE, helvetica_boldoblique_widths, 1},
        {"SymbolMT", "<< /Subtype /TrueType /BaseFont /SymbolMT >>", FONT_SIMPLE, symbol_widths, 1},
        {"Type0 pre-check skips standard match",
         "<< /Subtype /Type0 /BaseFont /Courier /Encoding /Identity-H >>", FONT_TYPE0, nullptr, 0},
        {"Type3", "<< /Type /Font /Subtype /Type3 /FirstChar 0 /Widths [10] >>", FONT_SIMPLE,
         nullptr, 0},
        {"Type1C", "<< /Subtype /Type1C /BaseFont /Minion >>", FONT_OTHER, nullptr, 0},
        {"Type10", "<< /Subtype /Type10 >>", FONT_OTHER, nullptr, 0},
        {"MMType1", "<< /Subtype /MMType1 /BaseFont /Minion >>", FONT_OTHER, nullptr, 0},
        {"no Subtype", "<< /Type /Font /BaseFont /Minion >>", FONT_OTHER, nullptr, 0},
        {"first Subtype not /Type... is passed over",
         "<< /Subtype /XML /Font << /Subtype /Type1 >> >>", FONT_SIMPLE, nullptr, 0},
        {"simple font naming WinAnsiEncoding inline",
         "<< /Subtype /Type1 /BaseFont /Minion /Encoding << /BaseEncoding /WinAnsiEncoding >> >>",
         FONT_SIMPLE, nullptr, 1},
        {"WinAnsiEncodingX is another name",
         "<< /Subtype /Type1 /BaseFont /Minion /Encoding /WinAnsiEncodingX >>", FONT_SIMPLE,
         nullptr, 0},
        {"TimesNewRomanPSMT is no standard font",
         "<< /Subtype /TrueType /BaseFont /TimesNewRomanPSMT >>", FONT_OTHER, nullptr, 0},
        {"Helvetica-Narrow is Helvetica", "<< /Subtype /Type1 /BaseFont /Helvetica-Narrow >>",
         FONT_SIMPLE, helvetica_widths, 1},
        {"not a dictionary", "(a string)", FONT_OTHER, nullptr, 0},
    };
    for (const row& r : rows) {
        font_fixture fx(pdf_builder().object(5, r.dict));
        const font_info& f = fx.font(5);
        EXPECT_EQ(f.kind, r.kind) << r.name;
        // Ownership follows from where the widths came from. A built-in table is shared and must
        // not be freed with the font, so widths_owned is 0 for it.
        if (r.widths) {
            EXPECT_EQ(f.widths, r.widths) << r.name;
            EXPECT_EQ(f.widths_owned, 0) << r.name;
        } else if (r.kind == FONT_SIMPLE) {
            // A simple font outside the standard set owns a width table even when its dictionary
            // has no /Widths, as in the Minion rows.
            EXPECT_EQ(f.widths_owned, 1) << r.name;
        } else {
            // Kinds other than FONT_SIMPLE have no table of this sort; a TrueType font's own
            // /Widths array is left unused.
            EXPECT_EQ(f.widths, nullptr) << r.name;
        }
        EXPECT_EQ(f.winansi, r.winansi) << r.name;
    }
}

TEST(FontsParse, EmbeddedType1WithDifferencesInAnEncodingObject) {
    // /Widths starts at code 32 and has 34 values, so the last one, 722, belongs to code 32 + 33 =
    // 65. In /Differences a number sets the code and each name after it takes the next one: 102
    // /fi, 103 /f_f_l, 104 /f_x, up to 108 /.notdef.
    font_fixture fx(pdf_builder()
                        .object(5,
                                "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+MinionPro "
                                "/FirstChar 32 /Widths [250 333 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                                "0 0 0 0 0 0 0 0 0 0 0 0 0 722] /Encoding 7 0 R >>")
                        .object(7,
                                "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences "
                                "[ 32 /space 65 /Aacute /quoteright 0x93 /bullet 147 /bullet "
                                "102 /fi /f_f_l /f_x /uni2019 /u1F600 /a.sc /.notdef ] >>"));
    const font_info& f = fx.font(5);
    ASSERT_EQ(f.kind, FONT_SIMPLE);
    // WinAnsiEncoding stands in the encoding object, not in the font's span.
    EXPECT_EQ(f.winansi, 0);
    struct row {
        std::uint32_t code;
        std::string text;
        // Codes from 66 on lie past the end of /Widths and get 0, not a default width.
        std::int64_t width;
    } rows[] = {
        {32, " ", 250},
        {33, "!", 333},
        {65, "\xC3\x81", 722},
        {66, "\xE2\x80\x99", 0},
        {147, "\xE2\x80\xA2", 0},
        {0x94, "\xC2\x94", 0},   // no WinAnsi for this font
        {102, "fi", 0},
        {103, "ffl", 0},
        {104, "h", 0},           // f_x is not split
        {105, "\xE2\x80\x99", 0},
        {106, "j", 0},           // above U+FFFF: not stored
        {107, "a", 0},
        {108, "l", 0},
    };
    // A code whose name gives no usable text falls back to the code value itself: 104 carries f_x
    // and reads as "h", 108 carries .notdef and reads as "l".
    for (const row& r : rows) {
        EXPECT_EQ(code_text(f, r.code), r.text) << r.code;
        EXPECT_EQ(code_width(f, r.code), r.width) << r.code;
    }
}

TEST(FontsParse, LigatureNamesGiveLettersOnlyWithoutToUnicode) {
    // The thirteen names take codes 1 to 13. The first ten are ligatures in both spellings. The
    // last three, f_t, fi.alt and T_h, have no entry in the ligature list and no Unicode value, so
    // their codes come through as control characters.
    font_fixture fx(pdf_builder().object(
        5, "<< /Subtype /Type1 /BaseFont /X /Encoding << /Differences [ 1 /ff /fi /fl /ffi "
           "/ffl /f_f /f_i /f_l /f_f_i /f_f_l /f_t /fi.alt /T_h ] >> >>"));
    const font_info& f = fx.font(5);
    // The array is indexed by code; slot 0 is a filler, since the first name stands at code 1.
    const char* want[] = {"", "ff", "fi", "fl", "ffi", "ffl", "ff", "fi", "fl", "ffi", "ffl",
                          "\x0B", "\x0C", "\x0D"};
    for (std::uint32_t code = 1; code < 14; ++code)
        EXPECT_EQ(code_text(f, code), want[code]) << code;
    // "filled" drawn as <02> l l e d.
    std::string filled;
    // Code 2 gives two letters through its name fi, and the other four codes have no name in
    // /Differences and read as ASCII.
    for (std::uint32_t c : {2u, 0x6Cu, 0x6Cu, 0x65u, 0x64u}) filled += code_text(f, c);
    EXPECT_EQ(filled, "filled");
}

// Several rows expect "A" for code 65, which is the plain fallback: the entry was not used. The
// others expect a letter that differs from their code, so that a fallback cannot pass for a hit.
TEST(FontsParse, DifferencesReadingRules) {
    struct row {
        const char* name;
        // Pasted unquoted after /Encoding, so a row can leave its array open or add keys of its
        // own after the value.
        std::string encoding;  // the value of /Encoding
        // In the delimiter row a takes 65 and b takes 66; the string (x) is passed over without
        // using up a code, so c stands at 67. In the row for 255, the name b would fall on 256 and
        // is dropped.
        std::uint32_t code;
        std::string text;
    } rows[] = {
        {"names before a number start at 0", "<< /Differences [ /B /C ] >>", 1, "C"},
        {"code 255 only", "<< /Differences [ 255 /a /b ] >>", 255, "a"},
        {"minus sign passed over", "<< /Differences [ -66 /a ] >>", 66, "a"},
        {"name ends at delimiter", "<< /Differences [ 65/a/b(x)/c ] >>", 67, "c"},
        {"70-byte name looked up by 63 bytes",
         "<< /Differences [ 65 /" + std::string(63, 'x') + "abcdefg ] >>", 65, "A"},
        {"uni with suffix", "<< /Differences [ 65 /uni0042.sc ] >>", 65, "B"},
        {"uni surrogate stored as replacement", "<< /Differences [ 65 /uniD800 ] >>", 65,
         "\xEF\xBF\xBD"},
        {"array by reference is not followed", "<< /Differences 9 0 R >>", 65, "A"},
        {"unterminated array read to the end", "<< /Differences [ 65 /B", 65, "B"},
        {"encoding by name has none", "/MacRomanEncoding /Differences [ 65 /B ]", 65, "A"},
    };
    for (const row& r : rows) {
        // Object 9 holds an array that would turn code 65 into "B". Only the by-reference row
        // points at it, and that row must still read "A".
        font_fixture fx(pdf_builder()
                            .object(5, "<< /Subtype /Type1 /BaseFont /X /Encoding " + r.encoding +
                                           " >>")
                            .object(9, "[ 65 /B ]"));
        EXPECT_EQ(code_text(fx.font(5), r.code), r.text) << r.name;
    }
}

TEST(FontsParse, TrueTypeWithToUnicode) {
    // Arial,Bold matches no standard name, so this TrueType font stays FONT_OTHER. Its ToUnicode
    // map is read all the same, but its /Widths and /Encoding are not applied.
    font_fixture fx(pdf_builder()
                        .object(5,
                                "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold "
                                "/FirstChar 32 /Widths [278] /Encoding /WinAnsiEncoding "
                                "/ToUnicode 6 0 R >>")
                        .flate_stream(6, "",
                                      "/CIDInit /ProcSet findresource begin\n"
                                      "begincmap\n1 begincodespacerange <00> <FF> endcodespacerange\n"
                                      "2 beginbfchar\n<03> <FB01>\n<93> <201C>\nendbfchar\n"
                                      "endcmap\n"));
    const font_info& f = fx.font(5);
    EXPECT_EQ(f.kind, FONT_OTHER);
    // The fixed width of a FONT_OTHER font, not the 278 that /Widths gives for code 32.
    EXPECT_EQ(code_width(f, 32), 500);
    EXPECT_EQ(code_text(f, 3), "\xEF\xAC\x81");  // U+FB01 as mapped
    // 0x93 reads as a curly quote because the map names it. Its neighbour 0x94 is not in the map
    // and comes out as the bare U+0094.
    EXPECT_EQ(code_text(f, 0x93), "\xE2\x80\x9C");
    EXPECT_EQ(code_text(f, 0x94), "\xC2\x94");    // FONT_OTHER: no WinAnsi
    EXPECT_EQ(code_text(f, 'A'), "A");
}

TEST(FontsParse, ToUnicodeWinsOverLigatureDifferences) {
    // Code 1 is in both the map and /Differences, code 2 in /Differences alone. The map's U+FB01
    // is kept as one character, while the glyph name fl is written as two letters, so the output
    // tells which source was used.
    font_fixture fx(pdf_builder()
                        .object(5,
                                "<< /Subtype /Type1 /BaseFont /X /ToUnicode 6 0 R /Encoding "
                                "<< /Differences [ 1 /fi /fl ] >> >>")
                        .stream(6, "", "beginbfchar <01> <FB01> endbfchar"));
    const font_info& f = fx.font(5);
    EXPECT_EQ(code_text(f, 1), "\xEF\xAC\x81");
    EXPECT_EQ(code_text(f, 2), "fl");
}

TEST(FontsParse, ToUnicodeReferenceThatCannotBeUsed) {
    // In order: object number zero, a negative number, a name where a reference belongs, an object
    // that is no stream, and an object that does not exist.
    const char* values[] = {"0 0 R", "-6 0 R", "/Identity", "7 0 R", "8 0 R"};
    for (const char* v : values) {
        font_fixture fx(pdf_builder()
                            .object(5, std::string("<< /Subtype /Type1 /BaseFont /X /ToUnicode ") +
                                           v + " >>")
                            .object(7, "<< /NotAStream 1 >>"));
        const font_info& f = fx.font(5);
        // A map that cannot be read leaves tu_map null and must not spoil the rest of the font, so
        // the kind is still found.
        EXPECT_EQ(f.tu_map, nullptr) << v;
        EXPECT_EQ(f.kind, FONT_SIMPLE) << v;
    }
}

TEST(FontsParse, Type0IdentityWithWidthsAndToUnicode) {
    // Covers the destination forms together: an array with one text per code, a range that counts
    // up from one text, and surrogate pairs in both section types. <D835DC00> decodes as 0x10000 +
    // (0x35 << 10) + 0 = U+1D400.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
        "3 beginbfrange\n"
        "<0003> <0005> [<0048> <0065> <006C006C>]\n"
        "<0010> <0012> <0041>\n"
        "<0020> <0020> [<D83DDE00>]\n"
        "endbfrange\n"
        "1 beginbfchar\n<0030> <D835DC00>\nendbfchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    font_fixture fx(pdf_builder()
                        .object(5,
                                "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+NotoSans "
                                "/Encoding /Identity-H /DescendantFonts [ 6 0 R ] "
                                "/ToUnicode 8 0 R >>")
                        .object(6,
                                "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+NotoSans "
                                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                                "/Supplement 0 >> /FontDescriptor 7 0 R /DW 600 "
                                "/W [ 3 [ 722 556 222 ] 16 18 667 ] /CIDToGIDMap /Identity >>")
                        .object(7, "<< /Type /FontDescriptor /FontName /ABCDEF+NotoSans >>")
                        .flate_stream(8, "", cmap));
    const font_info& f = fx.font(5);
    ASSERT_EQ(f.kind, FONT_TYPE0);
    // Identity-H means two bytes per code.
    EXPECT_EQ(f.one_byte_codes, 0);
    EXPECT_EQ(f.default_width, 600);
    // The table reaches to the highest CID that /W names: 16 18 667 covers CIDs 16 to 18, so it
    // has 18 + 1 = 19 entries.
    EXPECT_EQ(f.cid_width_count, 19);
    struct row {
        std::uint32_t code;
        std::string text;
        // Code 6 lies inside the width table but /W gives it nothing, and 0x4E2D lies past its
        // end; both get the /DW value of 600. Neither is in the map, so their text is the code
        // taken as a code point. A surrogate code such as 0xD800 has no UTF-8 form and gives
        // U+FFFD.
        std::int64_t width;
    } rows[] = {
        {3, "H", 722},
        {4, "e", 556},
        {5, "ll", 222},
        {6, "\x06", 600},
        {0x10, "A", 667},
        {0x12, "C", 667},
        {0x20, "\xF0\x9F\x98\x80", 600},
        {0x30, "\xF0\x9D\x90\x80", 600},
        {0x4E2D, "\xE4\xB8\xAD", 600},
        {0xD800, "\xEF\xBF\xBD", 600},
    };
    for (const row& r : rows) {
        EXPECT_EQ(code_text(f, r.code), r.text) << r.code;
        EXPECT_EQ(code_width(f, r.code), r.width) << r.code;
    }
}

// The length of the first codespace source decides: <00> has one byte and sets one_byte_codes,
// <0000> has two and leaves it 0. With no range to read, the font stays at two bytes. The last row
// ends right after the keyword, where there is nothing left to read.
TEST(FontsParse, Type0CodeLengthFromEmbeddedEncoding) {
    struct row {
        const char* name;
        std::string cmap;
        int one_byte;
    } rows[] = {
        {"one-byte range", "1 begincodespacerange <00> <FF> endcodespacerange", 1},
        {"two-byte range", "1 begincodespacerange <0000> <FFFF> endcodespacerange", 0},
        {"only the first range counts",
         "2 begincodespacerange <0000> <7FFF> <80> <FF> endcodespacerange", 0},
        {"no codespace", "begincmap endcmap", 0},
        {"keyword at the very end", "begincodespacerange", 0},
    };
    for (const row& r : rows) {
        font_fixture fx(pdf_builder()
                            .object(5, "<< /Subtype /Type0 /Encoding 6 0 R >>")
                            .stream(6, "/Type /CMap", r.cmap));
        const font_info& f = fx.font(5);
        EXPECT_EQ(f.kind, FONT_TYPE0) << r.name;
        EXPECT_EQ(f.one_byte_codes, r.one_byte) << r.name;
    }
}

TEST(FontsParse, Type0DescendantForms) {
    struct row {
        const char* name;
        std::string descendants;
        // 1000 is the default when no descendant was read; an inline dictionary counts as not
        // read, so its /DW of 500 has no effect.
        std::int64_t dw;
        // /W [ 2 [ 10 ] ] names CID 2 as its highest, which makes 2 + 1 = 3 entries; without a
        // descendant there are none.
        std::int32_t count;
    } rows[] = {
        {"inline descendant is not read", "[ << /Subtype /CIDFontType0 /DW 500 >> ]", 1000, 0},
        {"missing descendant object", "[ 9 0 R ]", 1000, 0},
        {"reference without array", "6 0 R", 250, 3},
        {"array with reference", "[6 0 R]", 250, 3},
    };
    for (const row& r : rows) {
        // Object 6 is present for every row, so a count of 0 comes from the form of
        // /DescendantFonts and not from a missing target. Object 9 is left out on purpose for the
        // second row.
        font_fixture fx(pdf_builder()
                            .object(5, "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts " +
                                           r.descendants + " >>")
                            .object(6, "<< /Subtype /CIDFontType0 /DW 250 /W [ 2 [ 10 ] ] >>"));
        const font_info& f = fx.font(5);
        EXPECT_EQ(f.kind, FONT_TYPE0) << r.name;
        EXPECT_EQ(f.default_width, r.dw) << r.name;
        EXPECT_EQ(f.cid_width_count, r.count) << r.name;
    }
}

TEST(FontsParse, ObjectsFromObjectStreams) {
    font_fixture fx(pdf_builder().object(1, "<< /Type /Catalog >>"));
    // The fonts and what they refer to all sit in object streams, so the widths, the encoding, the
    // descendant and its /W array must each be found there too. One chain runs 5 to 9 and 10, the
    // other 11 to 12 to 13.
    fx.compressed(5, "<< /Subtype /Type1 /BaseFont /X /FirstChar 65 /Widths 9 0 R "
                     "/Encoding 10 0 R >>")
        .compressed(9, "[ 610 620 ]")
        .compressed(10, "<< /Differences [ 65 /quoteright ] >>")
        .compressed(11, "<< /Subtype /Type0 /DescendantFonts [ 12 0 R ] >>")
        .compressed(12, "<< /Subtype /CIDFontType2 /DW 900 /W 13 0 R >>")
        .compressed(13, "[ 3 [ 250 ] ]");
    const font_info& simple = fx.font(5);
    EXPECT_EQ(simple.kind, FONT_SIMPLE);
    EXPECT_EQ(code_width(simple, 65), 610);
    EXPECT_EQ(code_width(simple, 66), 620);
    EXPECT_EQ(code_text(simple, 65), "\xE2\x80\x99");
    const font_info& cid = fx.font(11);
    EXPECT_EQ(cid.kind, FONT_TYPE0);
    EXPECT_EQ(cid.default_width, 900);
    EXPECT_EQ(code_width(cid, 3), 250);
    // CID 3 is the highest in /W, hence 3 + 1 entries.
    EXPECT_EQ(cid.cid_width_count, 4);

    // A compressed W array must begin with "[".
    font_fixture other(pdf_builder()
                           .object(5, "<< /Subtype /Type0 /DescendantFonts [6 0 R] >>")
                           .object(6, "<< /DW 900 /W 14 0 R >>"));
    // The space before the bracket is the point of this case: the array is otherwise well formed,
    // yet no widths are taken from it.
    other.compressed(14, " [ 3 [ 250 ] ]");
    EXPECT_EQ(other.font(5).cid_width_count, 0);
}

TEST(FontsParse, Type3WithOwnWidths) {
    // A Type3 font is read as a simple font with its own widths: FirstChar 97 puts 750 on code 97
    // and 500 on code 98, and code 99 is past the end and gets 0.
    font_fixture fx(pdf_builder().object(
        5, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0] "
           "/CharProcs 6 0 R /Encoding << /Type /Encoding /Differences [ 97 /square /circle ] >> "
           "/FirstChar 97 /LastChar 98 /Widths [ 750 500 ] >>"));
    const font_info& f = fx.font(5);
    EXPECT_EQ(f.kind, FONT_SIMPLE);
    EXPECT_EQ(code_width(f, 97), 750);
    EXPECT_EQ(code_width(f, 98), 500);
    EXPECT_EQ(code_width(f, 99), 0);
    // Names without a Unicode value fall through to the code.
    EXPECT_EQ(code_text(f, 97), "a");
}

}  // namespace
}  // namespace lectern
