// Widths: FirstChar and Widths of simple fonts, DW and W of Type0
// descendants, and the standard-14 tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "doc/dict_span.h"
#include "font_fixture.h"
#include "fonts/font_steps.h"
#include "fonts/tables.h"

namespace lectern {
namespace {

using test::font_fixture;
using test::pdf_builder;

using widths_list = std::vector<std::pair<std::uint32_t, std::int64_t>>;

// Gives count consecutive integers from value up, so the entry at index i is value + i and
// expected widths follow by arithmetic: in numbers(300, 1) the entry for code 255 is 256.
std::string numbers(int count, int value) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(value + i) + " ";
    return s;
}

// Codes the array does not reach read as 0, and a bad entry ends the reading even when good
// numbers follow it. With FirstChar 250 and ten widths, 250 gets 1 and 255 gets 6, and the last
// four numbers have no code left. Values keep their low 16 bits, so 65537 becomes 1 and 40000
// becomes -25536.
TEST(FontsWidths, SimpleFirstCharAndWidths) {
    struct row {
        const char* name;
        std::string entries;
        widths_list want;
    } rows[] = {
        {"two widths from 32", "/FirstChar 32 /Widths [250 333]", {{31, 0}, {32, 250}, {33, 333}, {34, 0}}},
        {"no FirstChar starts at 0", "/Widths [7 8]", {{0, 7}, {1, 8}}},
        {"negative FirstChar is 0", "/FirstChar -5 /Widths [7]", {{0, 7}}},
        {"unreadable FirstChar is 0", "/FirstChar /X /Widths [7]", {{0, 7}}},
        {"near the top", "/FirstChar 250 /Widths [" + numbers(10, 1) + "]", {{250, 1}, {255, 6}, {249, 0}}},
        {"fraction is its integer part", "/Widths [500.5 600]", {{0, 500}, {1, 600}}},
        {"only 256 numbers", "/Widths [" + numbers(300, 1) + "]", {{0, 1}, {255, 256}}},
        {"stops at a negative", "/Widths [5 -1 7]", {{0, 5}, {1, 0}, {2, 0}}},
        {"stops at a non-number", "/Widths [5 x 7]", {{0, 5}, {1, 0}, {2, 0}}},
        {"stops at an R after a digit", "/Widths [5 0R 7]", {{0, 5}, {1, 0}, {2, 0}}},
        {"cut to 16 bits", "/Widths [40000 65537]", {{0, 40000 - 65536}, {1, 1}}},
        {"by reference", "/FirstChar 65 /Widths 9 0 R", {{65, 610}, {66, 620}, {67, 0}}},
        {"reference to a missing object", "/Widths 11 0 R", {{0, 0}, {1, 0}}},
        {"reference to a non-array", "/Widths 10 0 R", {{0, 0}}},
        {"bare numbers are read as written", "/Widths 300 400", {{0, 300}, {1, 400}}},
        {"no Widths", "/FirstChar 32", {{32, 0}}},
        {"key Widths is not W", "/W [1 2] /FirstChar 0", {{0, 0}}},
    };
    for (const row& r : rows) {
        // Objects 9 and 10 stand in every row's file but matter just to the rows that refer to
        // them. Object 11 is left undefined on purpose for the missing-object row, so a new object
        // must not take that number.
        font_fixture fx(pdf_builder()
                            .object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Minion " +
                                           r.entries + " >>")
                            .object(9, "[ 610 620 ]")
                            .object(10, "<< /A 1 >>"));
        const font_info& f = fx.font(5);
        // Ends the whole test on a wrong kind, since the widths checked next would then say
        // nothing about simple fonts.
        ASSERT_EQ(f.kind, FONT_SIMPLE) << r.name;
        for (const auto& [code, w] : r.want) EXPECT_EQ(code_width(f, code), w) << r.name << " code " << code;
    }
}

// Unlike a simple font's Widths, a bad entry in W is passed over and reading goes on. In "R right
// after a digit", the run gives 500, 7, 0 and 600 to codes 1 to 4. Then 9, 0 and 9 form a reversed
// range that writes nothing but is used up, so [1] has no start code and is dropped.
TEST(FontsWidths, Type0DwAndW) {
    struct row {
        const char* name;
        std::string entries;  // of the descendant
        std::int64_t dw;
        // One past the highest code written, so 0 when nothing was. In "both forms" the last code
        // is 20 and the count 21.
        std::int32_t count;
        widths_list want;
    } rows[] = {
        {"both forms", "/W [1 [500 600] 10 20 300]", 1000, 21,
         {{0, 1000}, {1, 500}, {2, 600}, {3, 1000}, {9, 1000}, {10, 300}, {20, 300}, {21, 1000}}},
        {"DW", "/DW 750 /W [0 [1]]", 750, 1, {{0, 1}, {1, 750}}},
        {"DW 0 passed over for a later one", "/DW 0 /Sub << /DW 400 >>", 400, 0, {{5, 400}}},
        {"DW 0 alone", "/DW 0", 1000, 0, {{5, 1000}}},
        {"DW2 is not DW", "/DW2 [880 -1000]", 1000, 0, {{5, 1000}}},
        {"range too long", "/W [0 65536 500]", 1000, 0, {{0, 1000}}},
        {"whole code space", "/W [0 65535 500]", 1000, 65536, {{0, 500}, {65535, 500}}},
        {"run at the last code", "/W [65535 [100 200]]", 1000, 65536, {{65534, 1000}, {65535, 100}}},
        {"fraction in a run", "/W [1 [500.5 600]]", 1000, 3, {{1, 500}, {2, 600}}},
        {"negative in a run does not advance", "/W [1 [500 -3 600]]", 1000, 3, {{1, 500}, {2, 600}}},
        {"run without start", "/W [[500 600] 4 [700]]", 1000, 5, {{0, 1000}, {4, 700}}},
        {"reversed range", "/W [20 10 300 5 [9]]", 1000, 6, {{10, 1000}, {5, 9}}},
        {"last pending starts a run", "/W [1 2 [7 8]]", 1000, 4, {{1, 1000}, {2, 7}, {3, 8}}},
        {"width above 32767 is missing", "/W [0 [40000 5]]", 1000, 2, {{0, 1000}, {1, 5}}},
        {"W by reference", "/W 9 0 R", 1000, 4, {{2, 10}, {3, 20}}},
        {"W reference to a missing object", "/W 12 0 R", 1000, 0, {{2, 1000}}},
        {"W reference to a dictionary", "/W 10 0 R", 1000, 0, {{2, 1000}}},
        {"W as a name", "/W /None", 1000, 0, {{0, 1000}}},
        {"references inside W are passed", "/W [1 [5 0 R 6]]", 1000, 4, {{1, 5}, {2, 0}, {3, 6}}},
        {"unterminated W", "/W [1 [500 600", 1000, 3, {{1, 500}, {2, 600}}},
        {"R right after a digit", "/W [1 [500 7 0R 600] 9 0R 9 [1]]", 1000, 5,
         {{1, 500}, {2, 7}, {3, 0}, {4, 600}, {9, 1000}}},
    };
    for (const row& r : rows) {
        // Object 9 gives codes 2 and 3 their widths. Object 10 is a dictionary with a W-like list
        // inside, which must not be taken for the W itself. Object 12 stays undefined for the
        // missing-object row.
        font_fixture fx(pdf_builder()
                            .object(5, "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [6 0 R] >>")
                            .object(6, "<< /Subtype /CIDFontType2 " + r.entries + " >>")
                            .object(9, "[ 2 [ 10 20 ] ]")
                            .object(10, "<< /A [1 [2]] >>"));
        const font_info& f = fx.font(5);
        ASSERT_EQ(f.kind, FONT_TYPE0) << r.name;
        EXPECT_EQ(f.default_width, r.dw) << r.name;
        EXPECT_EQ(f.cid_width_count, r.count) << r.name;
        for (const auto& [code, w] : r.want) EXPECT_EQ(code_width(f, code), w) << r.name << " code " << code;
    }
}

TEST(FontsWidths, ManyWholeRangesLastWins) {
    // Written newest first, each code once: a W of many long ranges costs
    // what its final widths cost.
    std::string w = "/W [";
    // Written one by one in file order, these ranges would take 3000 * 65536, close to 197
    // million, stores.
    for (int i = 0; i < 3000; ++i) w += " 0 65535 " + std::to_string(100 + i % 7);
    // The closing range 0 to 9 also covers code 5, so its 7 replaces the 42 just before it.
    w += " 5 [ 42 ] 0 9 7 ]";
    font_fixture fx(pdf_builder()
                        .object(5, "<< /Subtype /Type0 /DescendantFonts [6 0 R] >>")
                        .object(6, "<< /Subtype /CIDFontType2 " + w + " >>"));
    const font_info& f = fx.font(5);
    EXPECT_EQ(f.cid_width_count, 65536);
    EXPECT_EQ(code_width(f, 5), 7);
    // Code 10 is the first one beyond the closing range, so it keeps the width of the last long
    // range: 2999 % 7 is 3, giving 103.
    EXPECT_EQ(code_width(f, 10), 100 + 2999 % 7);
    EXPECT_EQ(code_width(f, 65535), 100 + 2999 % 7);
}

// The W list read the plain way: each write lands in file order on a
// table of 64-bit entries, then the table is cut to 16 bits.
struct in_order_w {
    // An entry of -1 means not written; width() turns it into the default like other negative
    // values.
    std::vector<std::int64_t> t = std::vector<std::int64_t>(0x10000, -1);
    // Starts at -1 so that highest + 1 is the expected count, 0 for a list that writes nothing.
    std::int64_t highest = -1;

    // A code outside the table is dropped without raising highest. A width too big for 16 bits
    // still raises it, although the code later reads as the default.
    void store(std::int64_t code, std::int64_t w) {
        if (code < 0 || code > 0xFFFF) return;
        t[code] = w;
        if (code > highest) highest = code;
    }

    static bool ws(char c) {
        return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
    }

    // An integer (sign, digits, then a fraction passed over); false with the
    // offending byte passed when none stands at p.
    static bool number(const std::string& s, std::size_t& p, std::int64_t* v) {
        while (p < s.size() && ws(s[p])) ++p;
        if (p >= s.size()) return false;
        bool neg = false;
        if (s[p] == '+' || s[p] == '-') neg = s[p++] == '-';
        // Passing the offending byte is what moves read() forward: it simply tries again after a
        // failure and would loop forever on an "x" or "R" left in place.
        if (p >= s.size() || s[p] < '0' || s[p] > '9') {
            if (p < s.size()) ++p;
            return false;
        }
        std::int64_t n = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') n = n * 10 + (s[p++] - '0');
        // Without this, "12.7" would give 12 and then a separate 7, which would shift every later
        // number of the list.
        if (p < s.size() && s[p] == '.')
            for (++p; p < s.size() && s[p] >= '0' && s[p] <= '9';) ++p;
        *v = neg ? -n : n;
        return true;
    }

    // Expects p just past the opening bracket of W. Numbers gather in pending until a third one
    // closes a range or a bracket opens a run; both empty it again.
    void read(const std::string& s, std::size_t p) {
        std::vector<std::int64_t> pending;
        for (;;) {
            while (p < s.size() && ws(s[p])) ++p;
            // The end of the text counts as the end of the list, which covers the lists generated
            // without a closing bracket.
            if (p >= s.size() || s[p] == ']') return;
            if (s[p] == '[') {
                // The newest pending number is the start of the run and an older one is lost: "1 2
                // [7 8]" gives 7 to code 2 and 8 to code 3.
                const bool has_start = !pending.empty();
                std::int64_t code = has_start ? pending.back() : 0;
                for (++p;;) {
                    while (p < s.size() && ws(s[p])) ++p;
                    if (p >= s.size() || s[p] == ']') break;
                    std::int64_t w = 0;
                    // number() comes first in the condition because it must consume the entry even
                    // when nothing is stored. The code advances just with a store, so in "1 [500
                    // -3 600]" the 600 goes to code 2.
                    if (number(s, p, &w) && w >= 0 && has_start) store(code++, w);
                }
                if (p < s.size()) ++p;
                pending.clear();
                continue;
            }
            std::int64_t v = 0;
            // Junk and negatives leave pending as it is, so "10 -1 20 300" still sets codes 10 to
            // 20 to 300.
            if (!number(s, p, &v) || v < 0) continue;
            if (pending.size() < 2) {
                pending.push_back(v);
                continue;
            }
            const std::int64_t first = pending[0], last = pending[1];
            // A range spanning more than 65536 codes is refused whole, while a shorter one that
            // crosses the top is clipped: "0 65536 500" writes nothing, but "65530 65600 500"
            // writes codes 65530 to 65535.
            if (first <= last && last - first <= 0xFFFF)
                for (std::int64_t c = first; c <= last && c <= 0xFFFF; ++c) store(c, v);
            pending.clear();
        }
    }

    std::int64_t width(std::int64_t code) const {
        if (code > highest) return 1000;
        // The cut to 16 bits happens here and not in store(), so 40000 turns into -25536 and reads
        // as 1000.
        const auto w = static_cast<std::int16_t>(t[code]);
        return w < 0 ? 1000 : w;
    }
};

// Random W lists of overlapping runs and ranges, repeated codes, junk and
// references: writing each code once, newest first, must leave exactly the
// widths that writing every entry in file order leaves.
TEST(FontsWidths, WrittenNewestFirstMatchesFileOrder) {
    // The fixed seed repeats the same lists on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng(20261222);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Most codes fall in 0 to 300 so that entries collide often. The rest test the last codes of
    // the table and codes beyond it.
    auto code = [&]() {
        switch (pick(0, 9)) {
            case 0: return pick(65500, 65535);
            case 1: return pick(65536, 70000);
            default: return pick(0, 300);
        }
    };
    // One width in four is unusual. "0 R" reads as a 0 followed by a junk byte, and an "x" in the
    // width place of a range leaves both bounds pending, so the next number becomes the width.
    auto width = [&]() -> std::string {
        switch (pick(0, 19)) {
            case 0: return "-" + std::to_string(pick(1, 9));
            case 1: return std::to_string(pick(32768, 65535));
            case 2: return std::to_string(pick(0, 999)) + "." + std::to_string(pick(0, 9));
            case 3: return "0 R";
            case 4: return "x";
            default: return std::to_string(pick(0, 2000));
        }
    };
    for (int round = 0; round < 300; ++round) {
        std::string list;
        const int entries = pick(1, 40);
        for (int i = 0; i < entries; ++i) {
            const int form = pick(0, 9);
            if (form < 4) {
                list += std::to_string(code()) + " [";
                for (int n = pick(0, 12); n > 0; --n) list += " " + width();
                list += "] ";
            } else if (form < 8) {
                const int first = code();
                // Usually a short range, at times reversed. When first is below 3 the bound can
                // come out negative and is then passed over, which shifts the meaning of what
                // follows.
                const int last = pick(0, 5) == 0 ? pick(0, 65535) : first + pick(-3, 80);
                list += std::to_string(first) + " " + std::to_string(last) + " " + width() + " ";
            } else {
                // A loose number stays pending and changes how the next entry is read; a loose run
                // takes its start from whatever is pending, or has none.
                list += pick(0, 1) ? width() + " " : "[" + width() + "] ";
            }
        }
        // Some lists run to the end of the dictionary without their "]".
        const std::string desc = "<< /Subtype /CIDFontType2 /W [ " + list +
                                 (pick(0, 3) == 0 ? std::string() : std::string("] >>"));
        in_order_w want;
        // The first bracket in desc is the one that opens W, as the text before it holds none.
        want.read(desc, desc.find('[') + 1);

        const auto* d = reinterpret_cast<const std::uint8_t*>(desc.data());
        const auto n = static_cast<std::int64_t>(desc.size());
        font_info f;
        f.kind = FONT_TYPE0;
        // Called directly on the text with an empty object list, without a document around it. d
        // points into desc, so desc has to stay unchanged while it is in use.
        read_cid_widths(d, n, objvec{}, dict_span{d, 0, n}, &f);
        EXPECT_EQ(f.cid_width_count, want.highest + 1) << desc;
        int wrong = 0;
        // Compares the whole code space, so a stray write outside the listed codes shows up too.
        // Three mismatches end the loop to keep one bad list from flooding the log.
        for (std::int64_t c = 0; c <= 0xFFFF && wrong < 3; ++c)
            if (code_width(f, static_cast<std::uint32_t>(c)) != want.width(c)) {
                ++wrong;
                ADD_FAILURE() << "code " << c << ": "
                              << code_width(f, static_cast<std::uint32_t>(c)) << " not "
                              << want.width(c) << " in " << desc;
            }
        font_release(&f);
    }
}

// A name matches anywhere in the text and in either case, so the longer names have to be tried
// first: "Courier-BoldOblique" also contains "Courier-Bold" and "Courier".
TEST(FontsWidths, Standard14MatchOrder) {
    struct row {
        const char* name;
        const std::int16_t* want;
    } rows[] = {
        {"Courier-BoldOblique", courier_boldoblique_widths},
        {"Courier-Oblique", courier_oblique_widths},
        {"Courier-Bold", courier_bold_widths},
        {"Courier", courier_widths},
        {"CourierNewPSMT", courier_widths},
        {"Helvetica-BoldOblique", helvetica_boldoblique_widths},
        {"helvetica-boldoblique", helvetica_boldoblique_widths},
        {"Helvetica-Oblique", helvetica_oblique_widths},
        {"ABCDEF+Helvetica-Bold", helvetica_bold_widths},
        {"Helvetica-Narrow", helvetica_widths},
        {"SymbolMT", symbol_widths},
        {"Times-BoldItalic", times_bolditalic_widths},
        {"Times-Bold", times_bold_widths},
        {"Times-Italic", times_italic_widths},
        {"Times-Roman", times_roman_widths},
        {"ZapfDingbats", zapfdingbats_widths},
        {"TimesNewRomanPSMT", nullptr},
        {"Arial", nullptr},
        {"", nullptr},
        {"Times-Helvetica", helvetica_widths},  // order of the names, not of the text
    };
    // Compares addresses, not numbers, which tells Helvetica-Oblique from Helvetica although their
    // widths are equal.
    for (const row& r : rows) EXPECT_EQ(std14_widths_for(r.name), r.want) << r.name;
}

TEST(FontsWidths, BuiltInTablesTellingRows) {
    // want[i] in each row belongs to codes[i], so the two lists must keep the same order and
    // length, as must the bound of 9 in the loop.
    const int codes[] = {0x20, 0x27, 0x41, 0x57, 0x60, 0x61, 0x80, 0x8C, 0xE9};
    struct row {
        const char* name;
        const std::int16_t* table;
        std::int16_t want[9];
    } rows[] = {
        {"courier", courier_widths, {600, 600, 600, 600, 600, 600, 600, 600, 600}},
        {"courier bold", courier_bold_widths, {600, 600, 600, 600, 600, 600, 600, 600, 600}},
        {"courier oblique", courier_oblique_widths, {600, 600, 600, 600, 600, 600, 600, 600, 600}},
        {"courier boldoblique", courier_boldoblique_widths, {600, 600, 600, 600, 600, 600, 600, 600, 600}},
        {"helvetica", helvetica_widths, {278, 191, 667, 944, 333, 556, 556, 1000, 556}},
        {"helvetica bold", helvetica_bold_widths, {278, 238, 722, 944, 333, 556, 556, 1000, 556}},
        {"times roman", times_roman_widths, {250, 180, 722, 944, 333, 444, 500, 889, 444}},
        {"times bold", times_bold_widths, {250, 278, 722, 1000, 333, 500, 500, 1000, 444}},
        {"times italic", times_italic_widths, {250, 214, 611, 833, 333, 500, 500, 944, 444}},
        {"times bolditalic", times_bolditalic_widths, {250, 278, 667, 889, 333, 500, 500, 944, 444}},
        {"symbol", symbol_widths, {250, 439, 722, 768, 500, 631, 0, 0, 384}},
        {"zapfdingbats", zapfdingbats_widths, {278, 790, 692, 776, 815, 789, 0, 0, 836}},
    };
    for (const row& r : rows)
        for (int i = 0; i < 9; ++i) EXPECT_EQ(r.table[codes[i]], r.want[i]) << r.name << " " << codes[i];

    // Codes without a glyph hold 0.
    const std::int16_t* latin[] = {courier_widths, helvetica_widths, helvetica_oblique_widths,
                                   helvetica_boldoblique_widths, times_roman_widths,
                                   times_bolditalic_widths};
    for (const std::int16_t* t : latin) {
        for (int c = 0; c < 0x20; ++c) EXPECT_EQ(t[c], 0) << c;
        // 0xA0 holds 0 as well, even though the space at 0x20 has a width.
        for (int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0}) EXPECT_EQ(t[c], 0) << c;
    }
    for (int c = 0x7F; c <= 0x9F; ++c) EXPECT_EQ(symbol_widths[c], 0) << c;
    EXPECT_EQ(symbol_widths[0xF0], 0);
    EXPECT_EQ(symbol_widths[0xFF], 0);
    EXPECT_EQ(zapfdingbats_widths[0xA0], 0);
    // The obliques share the upright metrics.
    for (int c = 0; c < 256; ++c) {
        // The rows above leave out the two Helvetica obliques, so their values are checked through
        // this comparison.
        EXPECT_EQ(helvetica_oblique_widths[c], helvetica_widths[c]) << c;
        EXPECT_EQ(helvetica_boldoblique_widths[c], helvetica_bold_widths[c]) << c;
    }
}

}  // namespace
}  // namespace lectern
