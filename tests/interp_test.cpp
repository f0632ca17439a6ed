// The content-stream interpreter on hand-made fonts: the exact text that
// content gives, and the text state that operators leave behind.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

#include "page/inline_skip.h"
#include "page/interp.h"
#include "text_page.h"

namespace lectern {
namespace {

using namespace std::literals;
using test::text_page;

// Pairs a piece of content with the exact text it must give; the name shows up in failure
// messages. The views point into string literals, which last as long as the program, so the tables
// hold no storage of their own.
struct text_row {
    const char* name;
    std::string_view content;  // from a literal with ""sv: NUL bytes count
    std::string_view want;
};

// Gives each row a new page, so no font, position or stacked number can leak from one row into the
// next. EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
void expect_texts(const text_row* rows, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        text_page page;
        EXPECT_EQ(page.run(rows[i].content), rows[i].want) << "row: " << rows[i].name;
    }
}

// Several rows use a move of 100 units to probe whether a font is selected. With F1 at size 10, A
// ends at 6.67 and the gap of 93.33 yields the maximum of eight spaces. Without a font the bytes
// are copied and no gap is measured, so the same move gives AB.
TEST(InterpText, OperandsFontsAndBytes) {
    // The Latin-1 literal is split after \xE9 because a hex escape takes as many hex digits as
    // follow, and the letter a is one.
    const text_row rows[] = {
        {"font F1", "BT /F1 12 Tf 72 700 Td (Hello) Tj ET"sv, "Hello"sv},
        {"no font: raw bytes, no line break", "BT (A) Tj 0 -20 Td (B) Tj ET"sv, "AB"sv},
        {"no font: Latin-1, NUL adds nothing", "(\xE9" "a\0b) Tj"sv, "\xC3\xA9" "ab"sv},
        {"font: gap becomes spaces", "BT /F1 10 Tf (A) Tj 100 0 Td (B) Tj ET"sv, "A        B"sv},
        {"unmatched Tf copies bytes", "BT /F1 10 Tf /F9 10 Tf (A) Tj 100 0 Td (B) Tj"sv, "AB"sv},
        {"a dot ends a name", "BT /F1.0 9 Tf (A) Tj 100 0 Td (B) Tj"sv, "A        B"sv},
        {"bare slash clears the name", "BT /F1 / 10 Tf (A) Tj 100 0 Td (B) Tj"sv, "AB"sv},
        {"name outlives operators", "BT /F1 10 Tf ET BT 12 Tf (A) Tj 100 0 Td (B) Tj"sv,
         "A        B"sv},
        {"later string replaces earlier", "(a) (b) Tj"sv, "b"sv},
        {"Tj empties the operand", "(x) Tj Tj"sv, "x"sv},
        {"hex string", "<41 4 2> Tj <44"sv, "AB"sv},
        {"comment to LF", "(A) % (B) Tj\nTj"sv, "A"sv},
        {"comment to CR", "(A)%(B) Tj\rTj"sv, "A"sv},
        {"comment to the end", "(A) %Tj"sv, ""sv},
        {"stray closers and other bytes", ") > ] } * { \x80 \x0B \" (A) Tj"sv, "A"sv},
        {"unterminated string", "(A) Tj (BC"sv, "A"sv},
        {"Type0 two-byte codes", "BT /F3 10 Tf <00410042> Tj ET"sv, "AB"sv},
        {"q/Q restore a deselected font",
         "BT /F1 10 Tf q /F9 10 Tf Q (A) Tj 100 0 Td (B) Tj"sv, "A        B"sv},
    };
    expect_texts(rows, std::size(rows));
}

// Two sources of spaces add up here. An adjustment yields one space per 250 units, and glyph
// placement then sees the gap it opened: -1000 at size 10 gives four spaces plus two for a gap of
// 10. At -125 the gap is 1.25, just over the 1.2 that placement tolerates; at -100 it is 1.0 and
// nothing appears.
TEST(InterpText, ArraysAndAdjustments) {
    // Array strings are shown while the array is read, not when TJ arrives: the unterminated array
    // still gives its A and a space. They also bypass the operand of Tj, so a string set before
    // the array is still there afterwards, and TJ itself adds nothing.
    const text_row rows[] = {
        // -250 at size 10 is one space; the gap it opens gives glyph
        // placement one more.
        {"-250", "BT /F1 10 Tf [(A) -250 (B)] TJ ET"sv, "A  B"sv},
        {"-1000: four plus two", "BT /F1 10 Tf [(A) -1000 (B)] TJ ET"sv, "A      B"sv},
        {"-125: only the layout space", "BT /F1 10 Tf [(A) -125 (B)] TJ ET"sv, "A B"sv},
        {"-100: nothing", "BT /F1 10 Tf [(A) -100 (B)] TJ ET"sv, "AB"sv},
        {"positive adjustment", "BT /F1 10 Tf [(A) 200 (B)] TJ ET"sv, "AB"sv},
        {"adjustment before the first glyph", "BT /F1 10 Tf [-500 (A)] TJ ET"sv, "  A"sv},
        {"no font: adjustment spaces only", "[(A) -250 (B)] TJ"sv, "A B"sv},
        {"array strings leave the operand", "(Z) [(A)] TJ Tj"sv, "AZ"sv},
        {"closing paren ends the array", "[(A) ) (B) Tj"sv, "AB"sv},
        {"first ] ends the array", "[/X [(A)] (B)] TJ Tj"sv, "AB"sv},
        {"no comments in arrays", "[(A) %(B)\n (C)] TJ"sv, "ABC"sv},
        {"hex strings in arrays", "[<41> <4243>] TJ <44> Tj"sv, "ABCD"sv},
        {"dictionary in an array", "[<</A (Z)>> (A)] TJ"sv, "A"sv},
        {"empty strings show nothing", "[() -250 ()] TJ"sv, " "sv},
        {"unterminated array", "[(A) -250"sv, "A "sv},
        {"operator after the array", "[(A)] Tj"sv, "A"sv},
    };
    expect_texts(rows, std::size(rows));
}

// Content that must be stepped over without its strings becoming operands. The A set before a
// dictionary has to survive it, while a dictionary or image that never closes swallows the rest of
// the content.
TEST(InterpText, SkippedDictionariesAndImages) {
    // EI ends an image when whitespace stands before it and whitespace or Q after it. NUL counts
    // as whitespace here but a form feed before EI does not. In the row with three EIs, the first
    // is followed by a parenthesis and the second preceded by x, so the third one ends the data.
    const text_row rows[] = {
        {"dictionary strings are no operand", "(A) <</ActualText (zz)>> Tj"sv, "A"sv},
        {"brackets inside a dictionary string", "(A) <</T (a>>(Z))>> Tj"sv, "A"sv},
        {"nested dictionary", "(A) <</D <</E 1>> (Z) >> Tj"sv, "A"sv},
        {"comment inside a dictionary", "(A) <</T 1 % >> (Z)\n>> Tj"sv, "A"sv},
        {"unclosed dictionary", "(A) Tj <</T (Z) Tj"sv, "A"sv},
        {"empty image", "ID EI (A) Tj"sv, "A"sv},
        {"image data is not content", "BI /W 2 /H 2 ID (Z) Tj EI (A) Tj"sv, "A"sv},
        {"binary image data", "BI ID \0\xFF(Z) Tj\0EI\0(A) Tj"sv, "A"sv},
        {"FF before EI does not count", "ID (Z)\fEI (Y) Tj EI (A) Tj"sv, "A"sv},
        {"EI needs whitespace or Q after it", "ID x EI(Y) Tj xEI (Y) Tj EI (A) Tj"sv, "A"sv},
        {"image without EI ends the run", "(A) Tj ID (B) Tj"sv, "A"sv},
    };
    expect_texts(rows, std::size(rows));
}

// The space counts follow from where A ends. At size 10 a space is 5 units: AA ends at 13.34, so B
// at 20 leaves 6.66 and one space, while Tz 50 ends AA at 6.67 and leaves 13.33, which rounds to
// three. A matrix scale of 2 doubles both the advance and the space, so 6.66 against 10 rounds to
// one.
TEST(InterpText, LinesQuotesAndScales) {
    const text_row rows[] = {
        {"T*", "BT /F1 10 Tf 12 TL (A) Tj T* (B) Tj ET"sv, "A\nB"sv},
        {"leading outlives the text object",
         "BT /F1 10 Tf 12 TL ET BT (A) Tj T* (B) Tj ET"sv, "A\nB"sv},
        {"T * is not T*", "BT /F1 10 Tf 12 TL (A) Tj T * (B) Tj ET"sv, "AB"sv},
        {"Td down", "BT /F1 10 Tf (A) Tj 0 -20 Td (B) Tj ET"sv, "A\nB"sv},
        {"TD sets the leading", "BT /F1 10 Tf (A) Tj 0 -14 TD (B) Tj T* (C) Tj ET"sv,
         "A\nB\nC"sv},
        {"quote operators", "BT /F1 10 Tf 12 TL (A) Tj (B)' 1 2 (C)\" ET"sv, "A\nB\nC"sv},
        {"quotes without a font", "(A)'(B)\""sv, "AB"sv},
        {"no Tz", "BT /F1 10 Tf (AA) Tj 20 0 Td (B) Tj ET"sv, "AA B"sv},
        {"Tz 50 halves advances", "BT /F1 10 Tf 50 Tz (AA) Tj 20 0 Td (B) Tj ET"sv, "AA   B"sv},
        {"Tm at scale 1", "BT /F1 10 Tf 1 0 0 1 0 0 Tm (A) Tj 1 0 0 1 20 0 Tm (B) Tj ET"sv,
         "A   B"sv},
        {"Tm at scale 2", "BT /F1 10 Tf 2 0 0 2 0 0 Tm (A) Tj 2 0 0 2 20 0 Tm (B) Tj ET"sv,
         "A B"sv},
        // BT plus fourteen letters is one over-long run: BT does not act, so
        // B stays on the line below.
        {"16 letters are no operator",
         "BT /F1 10 Tf (A) Tj 0 -20 Td BTAAAAAAAAAAAAAA (B) Tj ET"sv, "A\nB"sv},
    };
    expect_texts(rows, std::size(rows));
}

// Checks the selected font and size directly, as text alone can't tell two fonts apart. A size
// that is zero, negative or absent becomes 10, and with several numbers on the stack the last one
// counts.
TEST(InterpState, FontSelectionAndSize) {
    // The page brings F1, F2 and F3 at indexes 0 to 2; the loop below adds two fonts named dup at
    // 3 and 4 and P at 5. An index of -1 goes with font_set 0. When q was run with no font
    // selected, Q brings back the size of 10 but leaves the later font in place.
    struct row {
        const char* name;
        std::string_view content;
        std::int32_t font_set;
        std::int32_t font_index;
        double font_size;
    } rows[] = {
        {"select", "/F2 12 Tf", 1, 1, 12.0},
        {"unknown name", "/F1 8 Tf /F9 12 Tf", 0, -1, 12.0},
        {"size 0", "/F1 0 Tf", 1, 0, 10.0},
        {"negative size", "/F1 -3 Tf", 1, 0, 10.0},
        {"no size", "/F1 20 Tf /F2 Tf", 1, 1, 10.0},
        {"top of the stack", "/F3 1 2 3 Tf", 1, 2, 3.0},
        {"first of two equal names", "/F1 8 Tf /dup 9 Tf", 1, 3, 9.0},
        {"dictionary keeps the name", "/P <</MCID 3 /ActualText (zz)>> BDC 7 Tf", 1, 5, 7.0},
        {"q/Q restore", "/F1 8 Tf q /F2 12 Tf Q", 1, 0, 8.0},
        {"q without a font keeps the later one", "q /F2 12 Tf Q", 1, 1, 10.0},
        {"Q without q", "/F2 12 Tf Q", 1, 1, 12.0},
        {"15 letters then Q act as Q", "/F1 8 Tf q /F2 20 Tf BTAAAAAAAAAAAAAQ", 1, 0, 8.0},
        {"Q after an image", "/F1 8 Tf q /F2 20 Tf ID x EIQ", 1, 0, 8.0},
    };
    for (const auto& r : rows) {
        text_page page;
        // The same name is added twice so that the lookup has to choose: the row for dup expects
        // index 3, the earlier entry.
        page.add_font("dup", font_info{});
        page.add_font("dup", font_info{});
        page.add_font("P", font_info{});
        page.run(r.content);
        EXPECT_EQ(page.ctx->font_set, r.font_set) << "row: " << r.name;
        EXPECT_EQ(page.ctx->font_index, r.font_index) << "row: " << r.name;
        EXPECT_DOUBLE_EQ(page.ctx->font_size, r.font_size) << "row: " << r.name;
    }

    // A failed lookup must also clear the working copy of the font. F1 is selected first so that
    // its widths would still be visible if the unknown name F9 just dropped the index.
    text_page page;
    page.run("/F1 12 Tf /F9 14 Tf");
    EXPECT_EQ(page.ctx->font.kind, FONT_OTHER);
    EXPECT_EQ(page.ctx->font.widths, nullptr);
    EXPECT_EQ(page.ctx->font.default_width, 1000);
}

// A font name of 127 bytes still matches. Anything longer must match nothing, rather than being
// cut down to a name that exists.
TEST(InterpState, NamesUpTo127Bytes) {
    // The font's name sits exactly at the limit, so a longer name cut to 127 bytes would equal it
    // and wrongly set font_set to 1.
    const std::string name127(127, 'N');
    struct row {
        const char* name;
        std::string content;
        std::int32_t font_set;
    } rows[] = {
        {"127 bytes", "/" + name127 + " 12 Tf", 1},
        {"longer names are skipped whole", "/" + name127 + "NN 12 Tf", 0},
        {"126 bytes", "/" + name127.substr(1) + " 12 Tf", 0},
        {"a long name replaces the one before", "/" + name127 + " /" + name127 + "N 12 Tf", 0},
    };
    for (const auto& r : rows) {
        text_page page;
        page.add_font(name127.c_str(), font_info{});
        page.run(r.content);
        EXPECT_EQ(page.ctx->font_set, r.font_set) << "row: " << r.name;
    }
    // No byte of a name is an operator, however long the name.
    for (const std::string& name : {name127.substr(1), name127, name127 + "NNNN"}) {
        text_page page;
        page.add_font(name127.c_str(), font_info{});
        // The Q is glued to the name and must be read as part of it, giving names of 127, 128 and
        // 132 bytes. If the scan stopped at the limit, the left-over Q would run as an operator
        // and bring the depth back to 0.
        page.run("q /" + name + "Q");
        EXPECT_EQ(page.ctx->q_depth, 1) << name.size();
    }
}

// Operators take their numbers from the top of the stack and treat missing ones as zero, which is
// why 7 Td moves y alone. Moves are scaled by the matrix: after a Tm with scales 2 and 3 at 10 10,
// a move of 5 5 lands on 20 25.
TEST(InterpState, PositionsAndOperandStack) {
    struct row {
        const char* name;
        std::string_view content;
        // Here x and y are where the next glyph goes, and line_x and line_y the line start that
        // Td, TD and T* count from. In the row with -1000 the adjustment takes x from 5 to 15, and
        // T* must return it to 5.
        double x, y, line_x, line_y;
    } rows[] = {
        {"Td without BT is unscaled", "3 4 Td 1 1 Td", 4, 5, 4, 5},
        {"Td with one number moves y", "BT 7 Td", 0, 7, 0, 7},
        {"cm leaves its numbers", "1 0 0 1 50 60 cm Td", 50, 60, 50, 60},
        {"BT empties the stack", "1 0 0 1 50 60 cm BT Td", 0, 0, 0, 0},
        {"Tm then Td is scaled", "2 0 0 3 10 10 Tm 5 5 Td", 20, 25, 20, 25},
        {"short Tm: no effect, stack emptied", "9 9 Td 1 2 3 4 5 Tm Td", 9, 9, 9, 9},
        {"TD and T*", "BT 3 -14 TD T*", 3, -28, 3, -28},
        {"T* goes back to the line start", "BT 5 5 Td 10 TL [(a) -1000] TJ T*", 5, -5, 5, -5},
        {"quote empties the stack", "BT 5 6 ' Td", 0, 0, 0, 0},
        {"array numbers leave the stack", "BT 12 [(a) 5] Td", 0, 12, 0, 12},
        {"a 16-letter run does not reset", "7 8 Td BTAAAAAAAAAAAAAA", 7, 8, 7, 8},
        {"T* scaled by the matrix", "BT 1 0 0 2 0 0 Tm 5 TL T*", 0, -10, 0, -10},
    };
    for (const auto& r : rows) {
        text_page page;
        page.run(r.content);
        EXPECT_DOUBLE_EQ(page.ctx->x, r.x) << "row: " << r.name;
        EXPECT_DOUBLE_EQ(page.ctx->y, r.y) << "row: " << r.name;
        EXPECT_DOUBLE_EQ(page.ctx->line_x, r.line_x) << "row: " << r.name;
        EXPECT_DOUBLE_EQ(page.ctx->line_y, r.line_y) << "row: " << r.name;
    }
}

// A percentage is stored as a factor, so 50 becomes 0.5, and a missing operand counts as 100.
// Where a row without Tz expects 0, the field still has its starting value.
TEST(InterpState, ScalesLeadingAndStackLimit) {
    // The stack holds 32 numbers. One more drops them all, itself included: Tz after 33 numbers
    // finds no operand and gives 1.0, not 0.33.
    std::string numbers32, numbers33;
    for (int k = 1; k <= 32; ++k) numbers32 += std::to_string(k) + " ";
    numbers33 = numbers32 + "33 ";
    struct row {
        const char* name;
        std::string content;
        double tz, leading;
    } rows[] = {
        {"Tz", "50 Tz", 0.5, 0},
        {"Tz without operand", "Tz", 1.0, 0},
        {"32 numbers fit", numbers32 + "Tz", 0.32, 0},
        {"the 33rd empties the stack", numbers33 + "Tz", 1.0, 0},
        {"stack fills again after emptying", numbers33 + "7 TL", 0, 7},
        {"TL without operand", "5 TL TL", 0, 0},
        {"TD leading", "0 -14 TD", 0, 14},
    };
    for (const auto& r : rows) {
        text_page page;
        page.run(r.content);
        EXPECT_DOUBLE_EQ(page.ctx->tz_scale, r.tz) << "row: " << r.name;
        EXPECT_DOUBLE_EQ(page.ctx->leading, r.leading) << "row: " << r.name;
    }

    // A quarter turn with factor 2 has zeros on the diagonal, so the scales of 2 have to come from
    // the lengths of the matrix rows or columns and not from its first and fourth numbers.
    text_page page;
    page.run("3 4 BT 0 2 -2 0 7 8 Tm");
    EXPECT_DOUBLE_EQ(page.ctx->tm_scale_x, 2.0);
    EXPECT_DOUBLE_EQ(page.ctx->tm_scale_y, 2.0);
    // A dash array is read like a text array. At the default size 10 and scale 2, its 3 moves x
    // back by 3 / 1000 * 10 * 2 = 0.06 and its 2 by 0.04, without any text.
    page.run("[3 2] 0 d");
    EXPECT_DOUBLE_EQ(page.ctx->x, 7 - 0.06 - 0.04);
    EXPECT_EQ(page.text(), "");
    // BT puts the matrix scale back to 1 but must leave the leading alone.
    page.run("ET 9 TL BT");
    EXPECT_DOUBLE_EQ(page.ctx->tm_scale_x, 1.0);
    EXPECT_DOUBLE_EQ(page.ctx->leading, 9.0);
}

// Forty levels of q, each after another size and font: the eight levels
// beyond 32 restore nothing, the others restore in turn.
TEST(InterpState, DeepSaveLevels) {
    text_page page;
    std::string content;
    // Level k saves size k with F1 for even k and F2 for odd k, so the font index is k % 2 and
    // both values identify the level.
    for (int k = 1; k <= 40; ++k) content += "/F" + std::to_string(1 + k % 2) + " " + std::to_string(k) + " Tf q ";
    page.run(content);
    EXPECT_EQ(page.ctx->q_depth, 40);
    for (int k = 40; k >= 1; --k) {
        page.run("Q");
        // Levels 33 to 40 were counted but not stored. Their Q lowers the depth and leaves the
        // last state, size 40 and F1, until depth 32 is reached; otherwise the later restores
        // would be shifted by eight levels.
        if (k > 32) {
            EXPECT_DOUBLE_EQ(page.ctx->font_size, 40.0) << "Q at depth " << k;
            EXPECT_EQ(page.ctx->font_index, 0) << "Q at depth " << k;
        } else {
            EXPECT_DOUBLE_EQ(page.ctx->font_size, k) << "Q at depth " << k;
            EXPECT_EQ(page.ctx->font_index, k % 2) << "Q at depth " << k;
        }
    }
    // A Q with nothing saved must not take the depth below zero.
    page.run("Q");
    EXPECT_EQ(page.ctx->q_depth, 0);

    // The depth is set by hand because reaching it with content isn't practical. Three q from one
    // below the maximum must stop at the maximum rather than overflow, and Q still counts down
    // from there.
    page.ctx->q_depth = INT32_MAX - 1;
    page.run("q q q");
    EXPECT_EQ(page.ctx->q_depth, INT32_MAX);
    page.run("Q");
    EXPECT_EQ(page.ctx->q_depth, INT32_MAX - 1);
}

// The result is the position just past the >> that closes the dictionary at pos, or the data size
// if it never closes. A pos at or past the end comes back unchanged.
TEST(InterpSkipDict, EndPositions) {
    struct row {
        const char* name;
        std::string_view data;
        std::int64_t pos;
        // Brackets inside strings and comments don't count. In the row with escapes, the escaped
        // parenthesis keeps the string open, so its >> is skipped and the end is 13.
        std::int64_t want;
    } rows[] = {
        {"plain", "<</A 1>> x"sv, 0, 8},
        {"nested", "<</A <</B 2>> >>x"sv, 0, 16},
        {"string with brackets", "<</T (>>)>>"sv, 0, 11},
        {"string with escapes", "<</T (\\)>>)>>"sv, 0, 13},
        {"comment", "<<%>>\n>>"sv, 0, 8},
        {"lone angle brackets", "<</A <4142> /B 1>2>>"sv, 0, 20},
        {"from the middle", "xx<<>>"sv, 2, 6},
        {"unclosed", "<</A 1"sv, 0, 6},
        {"ends on <", "<</A <"sv, 0, 6},
        {"ends on >", "<</A >"sv, 0, 6},
        {"unterminated string", "<</T (abc"sv, 0, 9},
        {"pos at the end", "<<>>"sv, 4, 4},
        {"pos past the end", "<<>>"sv, 9, 9},
    };
    for (const auto& r : rows) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(r.data.data());
        EXPECT_EQ(skip_inline_dict(p, static_cast<std::int64_t>(r.data.size()), r.pos), r.want)
            << "row: " << r.name;
    }
}

// Null data, length 0 and length -1 must all be taken as empty. The last two calls pass content
// that would show an A if it were read.
TEST(InterpText, EmptyAndNullContent) {
    text_page page;
    interp_content_full(page.ctx.get(), nullptr, 10);
    interp_content_full(page.ctx.get(), reinterpret_cast<const std::uint8_t*>("(A) Tj"), 0);
    interp_content_full(page.ctx.get(), reinterpret_cast<const std::uint8_t*>("(A) Tj"), -1);
    EXPECT_EQ(page.text(), "");
}

}  // namespace
}  // namespace lectern
