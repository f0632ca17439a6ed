// Glyph placement: advances of each font kind and the line breaks and spaces
// decided from the gap to the previous glyph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "fonts/tounicode.h"
#include "page/layout.h"
#include "text_page.h"

namespace lectern {
namespace {

using namespace std::literals;
using test::text_page;

// Does by hand what a Tf would leave behind, so placement can be tested without parsing. The font
// is copied from the page's list, so it has to be added before this is called.
void select(text_page& page, int k, double size) {
    page.ctx->font = page.ctx->fonts[k];
    page.ctx->font_set = 1;
    page.ctx->font_index = k;
    page.ctx->font_size = size;
}

// Passes raw bytes to the glyph code with the page's current font; select must come first for the
// advances to mean anything.
void show(text_page& page, std::string_view s) {
    emit_glyphs(page.ctx.get(), &page.ctx->font, reinterpret_cast<const std::uint8_t*>(s.data()),
                static_cast<std::int64_t>(s.size()));
}

// At size 12 a space is half the size, 6 units, and a gap must exceed 0.12 of the size, 1.44, to
// count. The number of spaces is the rounded quotient, kept between one and eight: 2.664 / 6 would
// round to zero and gives one, 120 / 6 is 20 and gives eight. A baseline change beyond the
// tolerance gives a single line break instead, whatever the gap.
TEST(LayoutGap, SpacesAndLineBreaks) {
    struct row {
        const char* name;
        // A scale of 0 means not set and acts as 1. The line tolerance is 0.2 of size times y
        // scale, at most 0.5: size 2 allows 0.4, and size 12 at scale 0.1 allows 0.24. For gaps,
        // sizes 1 and 0.5 are taken as 10, so at scale 12 the limit is 14.4 and a space 60.
        double size, scale_x, scale_y;
        double gap, dy;  // from the previous glyph's end and baseline
        const char* want;
    } rows[] = {
        {"one font size: two spaces", 12, 0, 0, 12, 0, "  "},
        {"ten font sizes: eight at most", 12, 0, 0, 120, 0, "        "},
        {"narrow gap rounds up to one", 12, 0, 0, 2.664, 0, " "},
        {"at most 0.12 size: nothing", 12, 0, 0, 1.4, 0, ""},
        {"just above 0.12 size", 12, 0, 0, 1.5, 0, " "},
        {"overlap: nothing", 12, 0, 0, -1, 0, ""},
        {"0.5 below stays on the line", 12, 0, 0, 0, -0.5, ""},
        {"0.6 below breaks", 12, 0, 0, 0, -0.6, "\n"},
        {"0.6 above breaks", 12, 0, 0, 0, 0.6, "\n"},
        {"far below: one break, no spaces", 12, 0, 0, 100, -500, "\n"},
        {"size 2: tolerance 0.4", 2, 0, 0, 0, 0.45, "\n"},
        {"size 2: inside tolerance", 2, 0, 0, 0, 0.35, ""},
        {"size 1 at scale 12: gap under 14.4", 1, 12, 12, 14, 0, ""},
        {"size 1 at scale 12: gap over 14.4", 1, 12, 12, 15, 0, " "},
        {"size 1 at scale 12: a space is 60", 1, 12, 12, 120, 0, "  "},
        {"size 1 at scale 12: tolerance capped", 1, 12, 12, 0, 0.6, "\n"},
        {"size below 1 counts as 10", 0.5, 0, 0, 1.3, 0, " "},
        {"small y scale narrows the tolerance", 12, 1, 0.1, 0, 0.3, "\n"},
        {"x scale widens the space", 12, 2, 1, 24, 0, "  "},
    };
    for (const auto& r : rows) {
        text_page page;
        page_ctx& c = *page.ctx;
        c.font_size = r.size;
        c.tm_scale_x = r.scale_x;
        c.tm_scale_y = r.scale_y;
        // Stands in for an earlier glyph that ended at 100 on baseline 50; without this flag no
        // gap would be measured.
        c.have_prev = 1;
        c.prev_end = 100;
        c.prev_y = 50;
        c.x = 100 + r.gap;
        c.y = 50 + r.dy;
        glyph_layout(&c, 3.0);
        EXPECT_EQ(page.text(), r.want) << "row: " << r.name;
        EXPECT_EQ(c.have_prev, 1) << "row: " << r.name;
        // The glyph's own advance of 3 applies whatever was inserted before it, so both the pen
        // and the recorded end are 103 plus the gap, and the new baseline is the one the next
        // glyph compares with.
        EXPECT_DOUBLE_EQ(c.prev_y, 50 + r.dy) << "row: " << r.name;
        EXPECT_DOUBLE_EQ(c.prev_end, 103 + r.gap) << "row: " << r.name;
        EXPECT_DOUBLE_EQ(c.x, 103 + r.gap) << "row: " << r.name;
    }
}

// With no previous glyph there is nothing to measure from, so even a start at 1000, -1000 adds
// neither a break nor spaces.
TEST(LayoutGap, FirstGlyphAndHugeValues) {
    text_page page;
    page_ctx& c = *page.ctx;
    c.x = 1000;
    c.y = -1000;
    glyph_layout(&c, 5.0);
    EXPECT_EQ(page.text(), "");
    EXPECT_EQ(c.have_prev, 1);
    EXPECT_DOUBLE_EQ(c.prev_end, 1005);

    // An infinite size gives NaN gaps: still a bounded count, no undefined cast.
    c.font_size = 1e308 * 10;
    // Leaves y as it was, so no line break is taken and the infinite gap reaches the space count.
    c.x = c.prev_end + c.font_size;
    glyph_layout(&c, c.font_size);
    EXPECT_LE(page.text().size(), 8u);
}

// An advance is width / 1000 * size, times the matrix scale and Tz where these are set. Hello sums
// to 2278 units, which is 27.336 at size 12. A font without widths moves half the size per byte,
// and the Type0 font uses its default of 1000, a full size per code.
TEST(LayoutGlyphs, AdvancesOfEachKind) {
    struct row {
        const char* name;
        int font;  // F1 simple, F2 no widths, F3 Type0
        std::string_view bytes;
        double size, scale_x, tz;
        double x;  // after the string
        // Text and advance are separate results: code 0 moves the pen by 10 and adds no text, and
        // each surrogate half becomes its own replacement character instead of joining into a
        // pair.
        const char* text;
    } rows[] = {
        {"simple widths", 0, "Hello"sv, 12, 0, 0, 27.336, "Hello"},
        {"code without width advances 0", 0, "!"sv, 12, 0, 0, 0, "!"},
        {"no widths: half the size", 1, "ab"sv, 10, 0, 0, 10, "ab"},
        {"matrix scale", 0, "A"sv, 10, 2, 0, 13.34, "A"},
        {"Tz 50", 0, "AA"sv, 10, 0, 0.5, 6.67, "AA"},
        {"Tz and matrix", 0, "A"sv, 10, 2, 0.5, 6.67, "A"},
        {"tiny Tz is not applied", 0, "A"sv, 10, 0, 1e-7, 6.67, "A"},
        {"negative Tz is not applied", 0, "A"sv, 10, 0, -2, 6.67, "A"},
        {"Type0: trailing byte ignored", 2, "\x00\x41\x42"sv, 10, 0, 0, 10, "A"},
        {"Type0: one byte short", 2, "\x41"sv, 10, 0, 0, 0, ""},
        {"Type0: surrogate code", 2, "\xD8\x00\xDF\xFF"sv, 10, 0, 0, 20,
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Type0: code 0 advances silently", 2, "\x00\x00\x00\x42"sv, 10, 0, 0, 20, "B"},
        {"empty string", 0, ""sv, 10, 0, 0, 0, ""},
    };
    for (const auto& r : rows) {
        text_page page;
        select(page, r.font, r.size);
        page.ctx->tm_scale_x = r.scale_x;
        page.ctx->tz_scale = r.tz;
        show(page, r.bytes);
        EXPECT_NEAR(page.ctx->x, r.x, 1e-9) << "row: " << r.name;
        EXPECT_EQ(page.text(), r.text) << "row: " << r.name;
    }
}

TEST(LayoutGlyphs, OneByteType0AndOwnWidths) {
    text_page page;
    font_info cid;
    cid.kind = FONT_TYPE0;
    cid.one_byte_codes = 1;
    // The table covers codes 0 to 0x42, so B has the last entry and C is the first code past it.
    // Filling it with -1 leaves A as the one code with a width of its own.
    cid.cid_widths = static_cast<std::int16_t*>(std::malloc(0x43 * sizeof(std::int16_t)));
    for (int k = 0; k < 0x43; ++k) cid.cid_widths[k] = -1;
    cid.cid_widths[0x41] = 250;
    cid.cid_width_count = 0x43;
    const int k = page.add_font("C1", cid);
    select(page, k, 10);
    show(page, "ABC");  // 250, default for a negative entry, default past the table
    EXPECT_EQ(page.text(), "ABC");
    EXPECT_DOUBLE_EQ(page.ctx->x, 2.5 + 10 + 10);

    // A negative simple width moves back: the next glyph follows without a gap.
    text_page back;
    // Here a moves the pen from 0 to -5 and b back to 0. The previous end moves along with the
    // pen, so b sees a gap of zero and no space comes between them.
    static std::int16_t widths[256] = {};
    widths['a'] = -500;
    widths['b'] = 500;
    font_info simple;
    simple.kind = FONT_SIMPLE;
    simple.widths = widths;
    select(back, back.add_font("S", simple), 10);
    show(back, "ab");
    EXPECT_DOUBLE_EQ(back.ctx->x, 0.0);
    EXPECT_EQ(back.text(), "ab");
}

// Covers where a glyph's text comes from: a ToUnicode entry, which may give several characters for
// one code, the WinAnsi table for simple fonts that ask for it, or the code value itself.
TEST(LayoutGlyphs, TextSourcesOfTheFont) {
    text_page page;
    font_info win;
    win.kind = FONT_SIMPLE;
    win.winansi = 1;
    win.widths = test::helvetica_like_widths();
    const int w = page.add_font("W", win);
    font_info mapped;
    mapped.kind = FONT_TYPE0;
    const std::uint32_t fi[] = {'f', 'i'};
    tu_set(&mapped, 0x0102, fi, 2);
    const int m = page.add_font("M", mapped);

    struct row {
        const char* name;
        int font;
        std::string_view bytes;
        const char* want;
    } rows[] = {
        {"WinAnsi quote", w, "\x93"sv, "\xE2\x80\x9C"},
        {"WinAnsi gap keeps its value", w, "\x81"sv, "\xC2\x81"},
        {"no WinAnsi for FONT_OTHER", 1, "\x93"sv, "\xC2\x93"},
        {"ToUnicode sequence", m, "\x01\x02"sv, "fi"},
        {"unmapped Type0 code", m, "\x00\xE9"sv, "\xC3\xA9"},
    };
    for (const auto& r : rows) {
        // The rows share one page because their font indexes belong to it, so the text is emptied
        // each time. The pen and the previous glyph stay, which leaves a gap of zero and adds no
        // space in front of a row's text.
        page.ctx->out.len = 0;
        select(page, r.font, 10);
        show(page, r.bytes);
        EXPECT_EQ(page.text(), r.want) << "row: " << r.name;
    }
}

// Through the interpreter: Hello at size 12 ends at 27.336; a glyph 30 units
// from the line start is 2.664 further: one space.
TEST(LayoutGlyphs, WordGapOnTheLine) {
    text_page page;
    EXPECT_EQ(page.run("BT /F1 12 Tf (Hello) Tj 30 0 Td (W) Tj ET"), "Hello W");
    EXPECT_DOUBLE_EQ(page.ctx->prev_end, 30 + 11.328);
    // Left of the previous glyph on the same baseline: joined.
    EXPECT_EQ(page.run("BT /F1 12 Tf 40 0 Td (a) Tj ET"), "Hello Wa");
    // The comparison runs across text objects and runs.
    EXPECT_EQ(page.run("BT /F1 12 Tf 0 -30 Td (o) Tj ET"), "Hello Wa\no");
}

}  // namespace
}  // namespace lectern
