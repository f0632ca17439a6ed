// The fast readers of content against the plain ones they replaced
// (plain_readers.h), on random and hostile bytes: the same values, bytes and
// positions everywhere.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fonts/tounicode.h"
#include "page/interp.h"
#include "page/layout.h"
#include "page/text_ops.h"
#include "plain_readers.h"
#include "syntax/scan.h"
#include "syntax/strings.h"
#include "text_page.h"

namespace lectern {
namespace {

using test::text_page;

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
std::int64_t size(const std::string& s) { return static_cast<std::int64_t>(s.size()); }

// Random strings over an alphabet, lengths up to max_len.
std::vector<std::string> random_inputs(std::uint32_t seed, const std::string& alphabet, int count, int max_len) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) {
        std::string s(rng() % (max_len + 1), '\0');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        out.push_back(s);
    }
    return out;
}

std::string digits(int n, char first = '1') {
    std::string s(n, '7');
    if (n) s[0] = first;
    return s;
}

void expect_same_number(const std::string& in, std::int64_t start) {
    std::int64_t fast_pos = start, plain_pos = start;
    const double fast = parse_double_at(bytes(in), size(in), &fast_pos);
    const double plain = test::plain_parse_double(bytes(in), size(in), &plain_pos);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(plain))
        << '"' << in << "\" from " << start << ": " << fast << " vs " << plain;
    EXPECT_EQ(fast_pos, plain_pos) << '"' << in << "\" from " << start;
}

TEST(FastNumber, MatchesDigitByDigitSum) {
    std::vector<std::string> cases = {
        "", ".", "-", "+", "-.", "+.", "..5", "-0", "-0.0", "0.", ".5", "5.", "1e5", "1E-3", "--1", "+-1",
        " \t\r\n\f12.5", std::string("\0" "3", 2), "3.14159265358979323846", "0.1", "0.30000000000000004",
        "9007199254740993", "9007199254740992.5", "123456789012345", "1234567890123456", "99999999999999999999",
        "999999999999999.9999999999", "4.35 0 Td", "-.23999999", "841.91998", "1.2.3", "12abc", "/5",
    };
    for (int n : {14, 15, 16, 17, 18, 19, 22, 30, 60, 400}) {
        cases.push_back(digits(n));
        cases.push_back(digits(n, '9'));
        cases.push_back("-" + digits(n) + "." + digits(n));
        cases.push_back("0." + std::string(n, '0') + "1");
        cases.push_back(std::string(n, '0') + digits(3));
    }
    for (const std::string& s : random_inputs(12, std::string("0123456789.+- \t\n\r\0eE/xR", 23), 20000, 40)) cases.push_back(s);
    // Fraction digits are read eight bytes at a time: every byte value
    // after the dot, and dots with up to eight digits before the end.
    for (int b = 0; b < 256; ++b) {
        const std::string tail(7, static_cast<char>(b));
        cases.push_back("1.5" + tail);
        cases.push_back("2." + tail + "9");
        cases.push_back("-." + std::string(1, static_cast<char>(b)) + "0000000");
    }
    for (int n = 0; n <= 9; ++n) {
        cases.push_back("3." + digits(n, '4') + " 0 Td");
        cases.push_back("3." + digits(n, '4'));
    }
    for (const std::string& s : random_inputs(14, std::string("0123456789.\xb0\xb9\x39\x3a/ ", 17), 20000, 24))
        cases.push_back(s);
    for (const std::string& s : random_inputs(13, "0123456789", 5000, 24)) {
        cases.push_back(s);
        cases.push_back("-" + s.substr(0, s.size() / 2) + "." + s.substr(s.size() / 2));
    }
    for (const std::string& s : cases) {
        expect_same_number(s, 0);
        expect_same_number(s, size(s) / 2);
        // With room after it, a short number is read in word steps.
        static const char junk[] = "\0/Td 0 0 Tj)'Tz.5e";
        for (const std::string& tail : {std::string(kShortNumberRoom, ' '), std::string(junk, sizeof junk - 1)}) {
            expect_same_number(s + tail, 0);
            expect_same_number(s + tail, size(s) / 2);
        }
    }
    expect_same_number("12", -1);
    expect_same_number("12", 2);
    expect_same_number("12", 9);
}

// Fractions kept by their digits give what reading them afresh gives, the
// second time and every later time: signs, leading and trailing zeros,
// every length of fraction up to the eight bytes read at once and past it,
// whatever byte follows, and more distinct numbers than the memo holds.
TEST(FastNumber, MemoMatchesDigitByDigitSum) {
    std::vector<std::string> numbers = {"15.1115417", "-15.1115417", "+15.1115417", "015.1115417", "15.11154170",
                                        "15.111541", "15.1115417123", "0.5", "-0.0", "0.0", "-0.", "0.", "5.",
                                        "123456789.5", "1234567890.5", "1.2.3", "7.25", "-.5", ".5", "9.9999999"};
    std::mt19937 rng(59);
    for (int k = 0; k < 3000; ++k) {
        std::string s = rng() % 4 ? "" : (rng() % 2 ? "-" : "+");
        s += std::to_string(rng() % (k % 3 ? 100 : 1000000000));
        s += ".";
        for (int d = static_cast<int>(rng() % 10); d > 0; --d) s += static_cast<char>('0' + rng() % 10);
        numbers.push_back(s);
    }
    const std::string tails[] = {" 0 Td", "\n", ")", "/", "e5", "5", ".", std::string(1, '\0'), "\xb0"};
    interp_run run;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            const std::string in = numbers[(k * 7 + round) % numbers.size()] + tails[k % 9] + std::string(40, ' ');
            std::int64_t memo_pos = 0, plain_pos = 0;
            const double memo = parse_number_memo(&run.fractions, bytes(in), size(in), 0, &memo_pos);
            const double plain = test::plain_parse_double(bytes(in), size(in), &plain_pos);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(memo), std::bit_cast<std::uint64_t>(plain)) << '"' << in << '"';
            ASSERT_EQ(memo_pos, plain_pos) << '"' << in << '"';
        }
    }
}

// The vector- and word-at-a-time search for "(", ")" and backslash against
// a byte loop: their neighbours and their values with the high bit set must
// not match, and a lone one is found at every place of a vector and a word.
TEST(FastStrings, SpecialBytesFoundAsByByte) {
    const auto expect_found = [](const std::string& s, std::int64_t from) {
        std::int64_t plain = from;
        while (plain < size(s) && s[plain] != '(' && s[plain] != ')' && s[plain] != '\\') ++plain;
        ASSERT_EQ(next_string_special(bytes(s), from, size(s)), plain) << '"' << s << "\" from " << from;
    };
    const std::string alphabet("()\\*'[]\xa8\xa9\xdc\x00\x01\xff\x80x", 16);
    for (const std::string& s : random_inputs(23, alphabet, 3000, 40))
        for (std::int64_t from = 0; from <= size(s); ++from) expect_found(s, from);
    const std::string plain_bytes("*'[]\xa8\xa9\xdc\x00\x01\xff\x80x\x5d\x5b", 14);
    std::mt19937 rng(29);
    for (int n = 0; n <= 70; ++n) {
        for (int at = 0; at <= n; ++at) {
            std::string s(n, 'x');
            for (char& c : s) c = plain_bytes[rng() % plain_bytes.size()];
            if (at < n) s[at] = "()\\"[rng() % 3];
            for (const std::int64_t from : {0, 1, 7, 9, 15, 17, at, at + 1})
                if (from <= n) expect_found(s, from);
        }
    }
}

// The skip of a literal string finds the same end and result as reading it.
TEST(FastStrings, LiteralAndHexMatchBytewiseReaders) {
    std::vector<std::string> cases = {
        "(", "()", "(a)", "(\\", "(\\)", "((a)b)", "(a(b)", "(\\\\)", "(\\0\\07\\077\\0777\\8)", "(\\\r\n)",
        "(\\\r)", "(\\\n)", "(\\n\\r\\t\\b\\f\\(\\)\\q)", "(tail", "<", "<>", "<4", "<41>", "<414>", "<4 1 4>",
        "<4g1>", "<41", "<>>", "< 4\n1\t>", "<AaBbFfG0>", "<<41>>",
    };
    cases.push_back("(" + std::string(5000, 'x') + ")");
    cases.push_back("<" + std::string(5001, 'a') + ">");
    for (const std::string& s : random_inputs(21, "()\\nrtbf0123456789\r\n abc", 10000, 40)) cases.push_back("(" + s);
    for (const std::string& s : random_inputs(22, "0123456789abcdefABCDEFgG> \n<", 10000, 40)) cases.push_back("<" + s);
    for (const std::string& s : cases) {
        strbuf fast, plain;
        std::int64_t fast_end = -5, plain_end = -5;
        int fast_rc = 0, plain_rc = 0;
        if (s[0] == '(') {
            fast_rc = parse_literal_string2(bytes(s), size(s), 0, &fast, &fast_end);
            plain_rc = test::plain_literal_string(bytes(s), size(s), 0, &plain, &plain_end);
            std::int64_t skip_end = -5;
            EXPECT_EQ(skip_literal_string2(bytes(s), size(s), 0, &skip_end), plain_rc) << s;
            EXPECT_EQ(skip_end, plain_end) << s;
        } else {
            parse_hex_string2(bytes(s), size(s), 0, &fast, &fast_end);
            test::plain_hex_string(bytes(s), size(s), 0, &plain, &plain_end);
        }
        EXPECT_EQ(std::string(fast.data ? fast.data : "", fast.len), std::string(plain.data ? plain.data : "", plain.len))
            << s;
        EXPECT_EQ(fast_rc, plain_rc) << s;
        EXPECT_EQ(fast_end, plain_end) << s;
        strbuf_free(&fast);
        strbuf_free(&plain);
    }
    // Short runs between escapes past the first 1 MiB block: the buffer
    // grows between two runs and inside one. (Compared without printing.)
    std::string runs = "(";
    for (int k = 0; runs.size() < (std::size_t{3} << 19); ++k)
        runs += std::string(1 + k % 17, static_cast<char>('a' + k % 26)) + "\\n";
    runs += ")";
    strbuf fast, plain;
    std::int64_t fast_end = -5, plain_end = -5;
    EXPECT_EQ(parse_literal_string2(bytes(runs), size(runs), 0, &fast, &fast_end), 1);
    test::plain_literal_string(bytes(runs), size(runs), 0, &plain, &plain_end);
    EXPECT_TRUE(fast.len == plain.len && std::memcmp(fast.data, plain.data, plain.len) == 0);
    EXPECT_EQ(fast_end, plain_end);
    strbuf_free(&fast);
    strbuf_free(&plain);
}

// Fonts of every text source: widths, no widths, two-byte codes, a
// ToUnicode map with texts longer than the memo keeps, Differences with
// ligatures, WinAnsi, one-byte Type0 codes; more fonts than the memo holds.
void add_fonts(text_page& page) {
    font_info mapped;
    mapped.kind = FONT_SIMPLE;
    mapped.widths = test::helvetica_like_widths();
    const std::uint32_t long_text[] = {0x1F600, 0x1F601, 0x1F602, 0x1F603};
    const std::uint32_t pair[] = {'f', 'i'};
    const std::uint32_t none[] = {0};
    tu_set(&mapped, 'A', long_text, 4);
    tu_set(&mapped, 'B', pair, 2);
    tu_set(&mapped, 'C', none, 1);
    tu_set(&mapped, 0xE9, long_text, 1);
    page.add_font("F4", mapped);

    font_info diffs;
    diffs.kind = FONT_SIMPLE;
    diffs.winansi = 1;
    diffs.widths = test::helvetica_like_widths();
    diffs.differences = static_cast<std::uint16_t*>(std::calloc(256, sizeof(std::uint16_t)));
    for (int k = 0; k < kDiffLigatureCount; ++k) diffs.differences['a' + k] = static_cast<std::uint16_t>(kDiffLigatureFirst + k);
    diffs.differences['z'] = 0x263A;
    page.add_font("F5", diffs);

    font_info type0_one;
    type0_one.kind = FONT_TYPE0;
    type0_one.one_byte_codes = 1;
    tu_set(&type0_one, 'x', pair, 2);
    page.add_font("F6", type0_one);

    font_info winansi;
    winansi.kind = FONT_SIMPLE;
    winansi.winansi = 1;
    winansi.widths = test::helvetica_like_widths();
    page.add_font("F7", winansi);
}

// Selects font k of those add_fonts added; 7 leaves none selected.
void select_font(page_ctx& c, int k) {
    if (k >= 7) return;
    c.font = c.fonts[k];
    c.font_set = 1;
    c.font_index = k;
}

TEST(FastGlyphs, MatchPlacementAndTextOfEachGlyph) {
    text_page fast, plain;
    add_fonts(fast);
    add_fonts(plain);
    std::mt19937 rng(31);
    static const char kAlphabet[] = "ABCabcdefxz \x80\x85\x9f\xe9\x00\x01\xff";
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    const double inf = std::numeric_limits<double>::infinity();
    const double sizes[] = {0.5, 1, 9, 12, 24, -3, 1e300};
    const double scales[] = {0, 0.5, 1, 12, inf};
    for (int step = 0; step < 20000; ++step) {
        const int k = static_cast<int>(rng() % 7);
        const double font_size = sizes[rng() % 7], sx = scales[rng() % 5], sy = scales[rng() % 5];
        const double tz = (rng() % 3) * 0.75, dx = static_cast<double>(rng() % 41) - 20.0,
                     dy = (rng() % 4 == 0) ? static_cast<double>(rng() % 30) - 15.0 : 0.0;
        std::string s(rng() % 12, '\0');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        for (text_page* p : {&fast, &plain}) {
            page_ctx& c = *p->ctx;
            c.font = c.fonts[k];
            c.font_set = 1;
            c.font_index = k;
            c.font_size = font_size;
            c.tm_scale_x = sx;
            c.tm_scale_y = sy;
            c.tz_scale = tz;
            c.x += dx;
            c.y += dy;
        }
        emit_glyphs(fast.ctx.get(), &fast.ctx->font, bytes(s), size(s));
        test::plain_emit_glyphs(plain.ctx.get(), &plain.ctx->font, bytes(s), size(s));
        ASSERT_EQ(fast.text(), plain.text()) << "step " << step;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->x), std::bit_cast<std::uint64_t>(plain.ctx->x)) << "step " << step;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->prev_end), std::bit_cast<std::uint64_t>(plain.ctx->prev_end))
            << "step " << step;
        // A position gone infinite or NaN stays so; start afresh.
        if (!std::isfinite(fast.ctx->x))
            for (text_page* p : {&fast, &plain}) p->ctx->x = p->ctx->prev_end = 0;
    }
}

// Long strings reserve room for all their glyphs at once: text that grows
// past the first block, with codes the memo has not seen among them.
TEST(FastGlyphs, LongStringsMatchAcrossBufferGrowth) {
    text_page fast, plain;
    add_fonts(fast);
    add_fonts(plain);
    std::mt19937 rng(53);
    for (int step = 0; step < 40000; ++step) {
        const int k = step % 50 == 0 ? static_cast<int>(rng() % 7) : 0;
        std::string s(8 + rng() % 40, '\0');
        for (char& c : s) c = static_cast<char>(rng() % 3 ? 'a' + rng() % 26 : rng() % 256);
        for (text_page* p : {&fast, &plain}) {
            select_font(*p->ctx, k);
            p->ctx->font_size = 11;
        }
        emit_glyphs(fast.ctx.get(), &fast.ctx->font, bytes(s), size(s));
        test::plain_emit_glyphs(plain.ctx.get(), &plain.ctx->font, bytes(s), size(s));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->x), std::bit_cast<std::uint64_t>(plain.ctx->x)) << step;
    }
    EXPECT_GT(fast.text().size(), std::size_t{1} << 20);
    EXPECT_EQ(fast.text(), plain.text());
}

// Long strings take each code's advance from the run's set-up, filled once
// per size, scales and font: switching among them, with codes learned
// between and inside long strings (the alphabet grows as the steps go),
// must place every glyph as the plain reading does.
TEST(FastGlyphs, LongStringsMatchAcrossSetUps) {
    text_page fast, plain;
    add_fonts(fast);
    add_fonts(plain);
    std::mt19937 rng(61);
    const double sizes[] = {9, 12, 0.5};
    const double scales[] = {0, 2, 0.75};
    const double tzs[] = {0, 0.8, 1.25};
    for (int step = 0; step < 6000; ++step) {
        const int k = static_cast<int>(rng() % 3) * 3;  // fonts 0, 3 and 6
        const double font_size = sizes[rng() % 3], sx = scales[rng() % 3], tz = tzs[rng() % 3];
        const int alphabet = 8 + step / 25;
        std::string s(rng() % 3 ? 8 + rng() % 30 : 1 + rng() % 7, '\0');
        for (char& c : s) c = static_cast<char>('!' + rng() % alphabet);
        for (text_page* p : {&fast, &plain}) {
            select_font(*p->ctx, k);
            p->ctx->font_size = font_size;
            p->ctx->tm_scale_x = sx;
            p->ctx->tz_scale = tz;
        }
        emit_glyphs(fast.ctx.get(), &fast.ctx->font, bytes(s), size(s));
        test::plain_emit_glyphs(plain.ctx.get(), &plain.ctx->font, bytes(s), size(s));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->x), std::bit_cast<std::uint64_t>(plain.ctx->x)) << step;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->prev_end), std::bit_cast<std::uint64_t>(plain.ctx->prev_end))
            << step;
    }
    EXPECT_EQ(fast.text(), plain.text());
}

TEST(FastGlyphs, TextArraysMatchElementByElementReading) {
    const char* const pieces[] = {"(ab)", "(a\\)b)", "(a(b)c)", "(\\101x)", "()", "<4142>", "<41 4>", "<>",
                                  "-250", "120", "-.5", "+3", "1.5.", "<</A (x)>>", "/N", " ", "\n", "[",
                                  "(\xe9\x80)", "(a", "<41", "-", "%", "(z)", "-1200", "99999999999999999",
                                  "<41>", "<4g>", "<e9>", "())", "(()", "(\\)x)", "(])", "(>)", "<>>", "(\xff)",
                                  "<0041>", "<4g42>", "<414g>", "<e9E9>", "<41>>>"};
    std::mt19937 rng(41);
    for (int trial = 0; trial < 4000; ++trial) {
        std::string content = "[";
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) content += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        if (rng() % 4) content += "]";
        text_page fast, plain;
        add_fonts(fast);
        add_fonts(plain);
        const int font = static_cast<int>(rng() % 8);  // 7: no font selected
        const double font_size = (rng() % 2) ? 12 : 0.5;
        for (text_page* p : {&fast, &plain}) {
            page_ctx& c = *p->ctx;
            select_font(c, font);
            c.font_size = font_size;
            c.tm_scale_x = (trial % 3) * 2.0;
        }
        interp_content_full(fast.ctx.get(), bytes(content), size(content));
        strbuf scratch;
        // What follows a closed array is read as usual in both.
        const std::int64_t rest = test::plain_run_array(plain.ctx.get(), &scratch, bytes(content), size(content), 1);
        strbuf_free(&scratch);
        if (rest < size(content)) interp_content_full(plain.ctx.get(), bytes(content) + rest, size(content) - rest);
        ASSERT_EQ(fast.text(), plain.text()) << content;
        ASSERT_EQ(fast.ctx->x, plain.ctx->x) << content;
    }
}

// Arrays that place each glyph, "(F)-33(l)-44" or "<0B>2<0D>-3", are read
// pair by pair: long runs of such pairs, broken by every other element and
// by numbers that are no plain integer, on pages whose text grows past its
// first blocks, must give the text and position of element-by-element
// reading.
TEST(FastGlyphs, GlyphPairArraysMatchElementByElementReading) {
    // One glyph, words, hex runs, up to the longest string read pair by
    // pair (16 bytes) and past it; escapes and broken strings.
    const char* const glyphs[] = {"(a)", "(b)", "(z)", "(A)", "(B)", "( )", "(\xe9)", "(\x01)", "<41>", "<61>",
                                  "<e9>", "<E9>", "<ff>", "(Notes)", "(ab)", "<4142>", "<0203e9>",
                                  "(abcdefghijklmnop)", "(abcdefghijklmnopq)", "<000102030405060708090a0b0c0d0e0f>",
                                  "<000102030405060708090a0b0c0d0e0f10>", "(fi\xe9 x)", "<00>", "<4g>", "(\\)", "())",
                                  "(()", "()", "<>", "<414>", "<41 42>", "(a\\)b)", "(a(b)c)", "(a\\\\b)",
                                  // Escapes: one letter, delimiters, octal, line breaks, unknown letters;
                                  // 16 codes with escapes, the longest read pair by pair, and 17.
                                  "(\\b)", "(\\t\\n)", "(\\r\\f)", "(a\\(b)", "(\\)\\\\)", "(\\101)", "(a\\q)",
                                  "(a\\\nb)", "(\\", "(abcdefghijklmno\\n)", "(abcdefghijklmnop\\n)",
                                  "(\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n)",
                                  "(\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n)",
                                  // Whitespace before a string: one byte is read pair by pair.
                                  "\n(a)", " (Notes)", " <41>", "\r\n(b)", "\t(\\t)",
                                  // Hex glyphs whose digits read the other way round are codes too.
                                  "<14>", "<16>", "<9e>", "<0B>", "<b0>"};
    const char* const numbers[] = {"-33", "2", "0", "-0", "-1200", "-999999999", "1000000000", "-4000", "250",
                                   "-", "-.5", "12.5", "7.", "+3", "1.2.3", "00012", "-0000000001", " -20 ", "/N",
                                   "\n-33", "\n45\n", "\r\n5", "123456789", "12345678", "-123456789.", "99999999 ",
                                   // Either side of the table of thousandths.
                                   "511", "-511", "512", "-512", "1", "-1", "-0000"};
    std::mt19937 rng(47);
    text_page fast, plain;
    add_fonts(fast);
    add_fonts(plain);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string content = "[";
        const int n = static_cast<int>(rng() % 60);
        for (int k = 0; k < n; ++k) {
            // Mostly well-formed pairs, now and then anything.
            const bool odd = rng() % 8 == 0;
            content += glyphs[rng() % (sizeof glyphs / sizeof *glyphs)];
            content += numbers[odd ? rng() % (sizeof numbers / sizeof *numbers) : rng() % 9];
        }
        if (rng() % 8) content += "]";
        const int font = static_cast<int>(rng() % 8);  // 7: no font selected
        const double font_size = (rng() % 3) ? 12 : (rng() % 2 ? 0.5 : 1e300);
        // Matrix scales {x, y}, equal and not, with every Tz below.
        static const double kScales[][2] = {{0, 0}, {2, 2}, {4, 4}, {2, 0.5}, {0.5, 3}, {0, 2}, {3, 0}};
        const double* scale = kScales[trial % (sizeof kScales / sizeof *kScales)];
        const double tz = (trial % 4) * 0.5, dy = (rng() % 3) ? 0 : 14;
        for (text_page* p : {&fast, &plain}) {
            page_ctx& c = *p->ctx;
            select_font(c, font);
            c.font_size = font_size;
            c.tm_scale_x = scale[0];
            c.tm_scale_y = scale[1];
            c.tz_scale = tz;
            c.y -= dy;
        }
        interp_content_full(fast.ctx.get(), bytes(content), size(content));
        strbuf scratch;
        const std::int64_t rest = test::plain_run_array(plain.ctx.get(), &scratch, bytes(content), size(content), 1);
        strbuf_free(&scratch);
        if (rest < size(content)) interp_content_full(plain.ctx.get(), bytes(content) + rest, size(content) - rest);
        ASSERT_EQ(fast.text(), plain.text()) << content;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->x), std::bit_cast<std::uint64_t>(plain.ctx->x)) << content;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->prev_end), std::bit_cast<std::uint64_t>(plain.ctx->prev_end))
            << content;
        if (!std::isfinite(fast.ctx->x))
            for (text_page* p : {&fast, &plain}) p->ctx->x = p->ctx->prev_end = 0;
    }
    EXPECT_GT(fast.text().size(), std::size_t{1} << 16);
}

// Strings read pair by pair are shown while they are read: one cut short by
// a code the memo has not seen, by an escape or a delimiter read no further,
// or by the 16-code limit must leave the position and text as they were
// before it, spaces of its gap included, for the general loop to read it
// afresh. Each array on fresh pages, the first string teaching the memo
// the codes that follow, then once more with all of them known.
TEST(FastGlyphs, GlyphPairStringsCutShortMatchElementByElementReading) {
    const char* const arrays[] = {
        "[(bc)-10(a)-20(bcX)-30(d)]", "[(bc)-10(a)-900(bcX)-30(d)]", "[(bc)-10(a)-20(b\\nX)5(c)]",
        "[(bcd)-10(a)-20(bc\\101d)4(b)]", "[(bcd)-10(a)-20(bc(d)e)4(b)]", "[(bcd)-10(a)-20(bc\\\nd)4(b)]",
        "[(bcd)-10(a)-20(bcd\\q)4(b)]", "[<6263>-10<61>-20<6263ff>4<62>]", "[<6263>-10<61>-900<626 3>4<62>]",
        "[<6263>-10<61>-20<62634>4<62>]", "[(bc)-10(a)-20(bcbcbcbcbcbcbcbcb)4(c)-2000(cbcbcbcbcbcbcbcb)]",
        "[<6263>-10<61>-20<626362636263626362636263626362636>4<62>]",
        "[(bc)-10(a)-20(bcbcbcbcbcbcbcbc)4(c)-2000(cbcbcbcbcbcbcbcb)]",
        "[(b\\n)-10(a)-20(\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n)4(b\\n\\nb)-3(\\n)]",
        "[(bc)-10(a)\n-20\n(bc)\n-30 (cb) 40\n\n(b)  5(a)]", "[(bc)-10(a)-20(b)-30(c)-40()-50(b)-60(c)]",
        "[(ab)-10(a)-20(b)-30(c)-40(d)-50(b)-60(c)-70(a)-80(b)-90(c)-100(a)]",
        "[<41421424>-10<41>-20<14>-5<42>-7<24>]", "[(bc)-10(a)-20<6263>-30<63>-40(b)-50<62>]",
        // Nothing placed yet: no gap before the first glyph.
        "[()-900(a)-900(b)]", "[<>-900<61>-900<62>]",
        // The longest pair, ending the data: read no further than it.
        "[(b\\n)-1(a) -123456789 (\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n",
        "[<6263>-1<61> -123456789 <6262626262626262626262626262626262>"};
    for (int font = 0; font < 7; ++font) {
        for (const char* const array : arrays) {
            // Padded, so that the pairs are not cut short by the end of the
            // data, and not, in a block of its own size (read past it, a
            // sanitizer build fails).
            const std::string padded = array + std::string(64, ' ');
            const std::vector<std::uint8_t> exact(array, array + std::strlen(array));
            for (const auto& [data, data_len] : {std::pair{bytes(padded), size(padded)},
                                                 std::pair{exact.data(), static_cast<std::int64_t>(exact.size())}}) {
                text_page fast, plain;
                add_fonts(fast);
                add_fonts(plain);
                for (text_page* p : {&fast, &plain}) {
                    select_font(*p->ctx, font);
                    p->ctx->font_size = 10;
                    p->ctx->tm_scale_x = font % 2 ? 1.5 : 0;
                    p->ctx->tz_scale = font % 3 ? 0.8 : 0;
                }
                // Read again with the memo holding the codes, as if nothing
                // had been placed yet.
                for (int round = 0; round < 2; ++round) {
                    for (text_page* p : {&fast, &plain}) p->ctx->have_prev = 0;
                    interp_content_full(fast.ctx.get(), data, data_len);
                    strbuf scratch;
                    test::plain_run_array(plain.ctx.get(), &scratch, data, data_len, 1);
                    strbuf_free(&scratch);
                    const std::string at = std::string(array) + " font " + std::to_string(font) + " round " +
                                           std::to_string(round) + " of " + std::to_string(data_len);
                    ASSERT_EQ(fast.text(), plain.text()) << at;
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->x), std::bit_cast<std::uint64_t>(plain.ctx->x))
                        << at;
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.ctx->prev_end),
                              std::bit_cast<std::uint64_t>(plain.ctx->prev_end))
                        << at;
                }
            }
        }
    }
}

// Strings before Tj and the quote operators: read in place or into the
// operand buffer, they must show what the plain readers give.
TEST(FastGlyphs, StringOperandsMatchPlainReading) {
    const std::string long_hex = "<" + std::string(2 * kDirectHexBytes, 'a') + ">";
    const std::string longer_hex = "<" + std::string(2 * kDirectHexBytes + 2, 'b') + ">";
    const std::string long_literal = "(" + std::string(300, 'x') + ")";
    const std::string pieces[] = {"(ab)", "(a\\)b)", "(a(b)c)", "(\\101x)", "()", "(\r\n)", "(x\\\ny)", "<4142>",
                                  "<41 4>", "<>", "<414>", "<4g1>", "<0031>", "<00310052>", "(\xe9\x80)", long_hex,
                                  longer_hex, long_literal, "Tj", "Tj", "'", "\"", "ET", "re", "T*"};
    std::mt19937 rng(43);
    for (int trial = 0; trial < 4000; ++trial) {
        text_page fast, plain;
        add_fonts(fast);
        add_fonts(plain);
        const int font = static_cast<int>(rng() % 8);  // 7: no font selected
        for (text_page* p : {&fast, &plain}) {
            page_ctx& c = *p->ctx;
            select_font(c, font);
            c.font_size = 12;
            c.leading = 14;
        }
        std::string content;
        strbuf operand;
        page_ctx* ctx = plain.ctx.get();
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) {
            const std::string& piece = pieces[rng() % (sizeof pieces / sizeof *pieces)];
            content += piece + " ";
            std::int64_t end = 0;
            if (piece[0] == '(' || piece[0] == '<') {
                buf_clear(&operand);
                if (piece[0] == '(')
                    test::plain_literal_string(bytes(piece), size(piece), 0, &operand, &end);
                else
                    test::plain_hex_string(bytes(piece), size(piece), 0, &operand, &end);
                continue;
            }
            if (piece == "T*" || piece == "'" || piece == "\"") next_line(ctx);
            if (piece == "Tj" || piece == "'" || piece == "\"") {
                const auto* s = reinterpret_cast<const std::uint8_t*>(operand.data);
                const auto len = static_cast<std::int64_t>(operand.len);
                if (ctx->font_set)
                    test::plain_emit_glyphs(ctx, &ctx->font, s, len);
                else
                    for (std::int64_t i = 0; s && i < len; ++i) utf8_emit(&ctx->out, s[i]);
                buf_clear(&operand);
            }
        }
        strbuf_free(&operand);
        interp_content_full(fast.ctx.get(), bytes(content), size(content));
        ASSERT_EQ(fast.text(), plain.text()) << content;
        ASSERT_EQ(fast.ctx->x, plain.ctx->x) << content;
        ASSERT_EQ(fast.ctx->y, plain.ctx->y) << content;
    }
}

// Td, T* and Tj keep one glyph run open between them; read operator by
// operator, in separate runs of the interpreter, no run outlives its
// operator. Both must give the same text and position, whatever comes
// between: other text operators, font changes, arrays, quotes, q and Q.
TEST(FastGlyphs, RunsKeptOpenMatchOperatorByOperator) {
    const char* const pieces[] = {"3 0 Td", "-7.25 -14 Td", "0.0001 0 Td", "0 -13.5 TD", "<0031> Tj", "(ab) Tj",
                                  "<00310052> Tj", "() Tj", "(\\x) Tj", "T*", "14 TL", "/F1 12 Tf", "/F3 0.5 Tf",
                                  "/F5 9 Tf", "/F7 9 Tf", "/None 10 Tf", "q", "Q", "BT", "ET", "1 0 0 1 50 700 Tm",
                                  "2 0 0 2 0 0 Tm", "80 Tz",
                                  // Unequal scales: stretched, rotated, sheared; a cm; Tz with them.
                                  "2 0 0 0.5 0 0 Tm", "0 3 -0.5 0 10 20 Tm", "1 0.5 0 2 5 5 Tm", "3 0 0 1.5 0 0 cm",
                                  "150 Tz", "0.5 0 0 4 0 0 Tm| 1 0 Td| <0031> Tj| 2 -1 Td| <0032> Tj| 0 -1.5 Td| <0033> Tj",
                                  "3 0 0 0.25 7 9 Tm| 60 Tz| 1 2 Td| <0031> Tj| -2 3 Td| <0032> Tj| 4 -6 Td| <0033> Tj", "[(a) -300 <0031>] TJ", "(q) '", "1 2 (r) \"", "0.5 Tw",
                                  "0 0 10 10 re", "/X Do", "/Span <</ActualText (x)>> BDC", "EMC", "% note\n",
                                  // Read whole, and apart at the "|".
                                  "1 0 Td| <0031> Tj", "1 0 Td|\n<0031>\nTj", "1 0 Td| <0031> Tjx",
                                  "1 0 Td| <0031>Tj", "1 0 Td| <00g1> Tj", "1 0 Td| <0031> T", "1 0 Td| <0031> Tj(a)Tj",
                                  "1 0 Td| <0031> Tj%", "1 0 Td|)<0031> Tj", "1 0 Td| <0031> Tj'",
                                  // Cut only after operators: operands do not outlive a run.
                                  "1 0 Td| <0031> Tj|\n2.25 0 Td| <0032> Tj|\n-3 0 Td| <0033> Tj|\n4 5 Td| <0034> Tj",
                                  "1 0 Td| <0031> Tj| 2 0 Tdx| <0032> Tj|  3 0 Td| <0033> Tj| 4 (x) Td| <0031> Tj",
                                  "1 0 Td| <0031> Tj| 2 0 Tj| <0032> Tj| 7 0 Td|\t<0033>\rTj|\f8 -1 Td| <0034> Tj",
                                  "1 0 Td| <0031> Tj| 1 2 3 Td| <0032> Tj| 5 Td| <0033> Tj|\n1.5.5 0 Td| <0034> Tj",
                                  // Long runs of glyphs placed one by one, ended every way.
                                  "2.5 0 Td| <0031> Tj| 7.25 0 Td| <0032> Tj| 0 -14 Td| <0033> Tj| 0.0001 0 Td| <0034> Tj| "
                                  "11.9365692 0 Td| <0031> Tj| 3 0.5 Td| <0052> Tj| -2 0 Td| <0031> Tj",
                                  "20.709229 0 Td| <0052> Tj| 15.1115417 0 Td| <0057> Tj| -.5 0 Td| <0048> Tj| "
                                  "+7 0 Td| <0056> Tj| 123456789012345678901.25 0 Td| <0003> Tj| 9.74617 0 Td| <0055> Tj",
                                  "1.5 0 Td| <0031> Tj|\r2.5 0 Td| <0032>  Tj| 3.5 0 Td| <0033> Tj\t4.5 0  Td| <0034> Tj| "
                                  "5.5 00 Td| <0035> Tj| 6.5 0 Td| <0036> Tj(a)| 7.5 -0 Td| <0037> Tj",
                                  "1 0 Td| <0031> Tj| 2 0 Td| <0032> Tj| 3 0 Td| <0033> Tj| 4 0 Td| <0034> Tj| 5 0 Td",
                                  "1 0 Td| <0031> Tj| 2 0 Td| <0032> Tj| 3 0 Td| <0033> Tj| 4 0 Td| <0034> Tj| Tj",
                                  "1 0 Td| <0031> Tj| 2 0 Td| <0032> Tj| 3 0 Td| <0033> Tj| 4 0 Td| <0034> Tj| 5",
                                  "1 0 Td| <0031> Tj| 2 0 Td| <0032> Tj| 3 0 Td| <00e9> Tj| 4 0 Td| <0034>",
                                  "1 0 Td| <0031> Tj| 2 0 Td| <0032> Tj| 3 0 Td| <0033> Tj| 4 0 Td| <31> Tj"};
    std::mt19937 rng(47);
    for (int trial = 0; trial < 4000; ++trial) {
        text_page whole, apart;
        add_fonts(whole);
        add_fonts(apart);
        const int font = static_cast<int>(rng() % 8);  // 7: no font selected
        for (text_page* p : {&whole, &apart}) {
            select_font(*p->ctx, font);
            p->ctx->font_size = 11;
        }
        std::string content;
        const int n = static_cast<int>(rng() % 16);
        for (int k = 0; k < n; ++k) {
            std::string piece = pieces[rng() % (sizeof pieces / sizeof *pieces)];
            for (std::size_t cut = piece.find('|'); cut != std::string::npos; cut = piece.find('|')) {
                const std::string first = piece.substr(0, cut);
                interp_content_full(apart.ctx.get(), bytes(first), size(first));
                piece.erase(0, cut + 1);
                content += first;
            }
            content += piece + "\n";
            interp_content_full(apart.ctx.get(), bytes(piece), size(piece));
        }
        interp_content_full(whole.ctx.get(), bytes(content), size(content));
        ASSERT_EQ(whole.text(), apart.text()) << content;
        for (auto field : {&page_ctx::x, &page_ctx::y, &page_ctx::prev_y, &page_ctx::prev_end, &page_ctx::line_x,
                           &page_ctx::line_y})
            ASSERT_EQ(std::bit_cast<std::uint64_t>(whole.ctx.get()->*field), std::bit_cast<std::uint64_t>(apart.ctx.get()->*field))
                << content;
        ASSERT_EQ(whole.ctx->have_prev, apart.ctx->have_prev) << content;
    }
}

}  // namespace
}  // namespace lectern
