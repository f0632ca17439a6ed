// ToUnicode maps: the CMap reader, the map store and its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_info.h"
#include "fonts/tounicode.h"

namespace lectern {
namespace {

// Releases the map and pool in the destructor, so a failed ASSERT that leaves a test early still
// frees them.
struct font_guard {
    font_info f;
    ~font_guard() { font_release(&f); }
};

// Returns the text tu_emit writes for one code. An empty string alone is ambiguous, since a code
// may be unmapped or mapped to U+0000, so callers that care take the returned flag through mapped.
std::string emitted(const font_info& f, std::uint32_t code, int* mapped = nullptr) {
    strbuf b;
    const int m = tu_emit(&b, f, code);
    if (mapped) *mapped = m;
    // data may be null when nothing was written, and a std::string must not be built from a null
    // pointer.
    std::string s = b.data ? std::string(b.data, b.len) : std::string();
    strbuf_free(&b);
    return s;
}

std::string utf8(std::uint32_t cp) {
    strbuf b;
    utf8_emit(&b, cp);
    std::string s = b.data ? std::string(b.data, b.len) : std::string();
    strbuf_free(&b);
    return s;
}

// The rows sit on both sides of each length limit: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
// 0x10000. Zero writes no bytes at all. Surrogates and values above 0x10FFFF come out as EF BF BD,
// the encoding of U+FFFD.
TEST(FontsUtf8, EncodesEveryLengthAndReplacesWhatHasNoForm) {
    struct row {
        std::uint32_t cp;
        std::string want;
    } rows[] = {
        {0, ""},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const row& r : rows) EXPECT_EQ(utf8(r.cp), r.want) << std::hex << r.cp;
}

// An odd last digit is padded with a zero, so <abC> gives AB C0. Bytes beyond the capacity are
// dropped but still consumed: <010203> with room for 2 returns 8, the position after the closing
// bracket.
TEST(FontsCmHex, ReadsPairsSkipsJunkAndStopsAtCapacity) {
    struct row {
        std::string in;
        std::int32_t cap;
        std::vector<std::uint8_t> want;
        // Where reading must go on: one past the closing bracket, or the input length if the
        // string never closes.
        std::int64_t next;
    } rows[] = {
        {"<0041>", 8, {0x00, 0x41}, 6},
        {"<00 4a\n>", 8, {0x00, 0x4A}, 8},
        {"<abC>", 8, {0xAB, 0xC0}, 5},
        {"<>", 8, {}, 2},
        {"<", 8, {}, 1},
        {"<010203>", 2, {0x01, 0x02}, 8},
        {"<0102", 8, {0x01, 0x02}, 5},
        {std::string("<4\0001>x", 6), 8, {0x41}, 5},
    };
    for (const row& r : rows) {
        std::uint8_t dst[8] = {};
        // Starts at -1 so that a reader which fails to set the count is noticed, even when the
        // right count is 0.
        std::int32_t n = -1;
        const auto* d = reinterpret_cast<const std::uint8_t*>(r.in.data());
        const std::int64_t next =
            cm_hex(d, static_cast<std::int64_t>(r.in.size()), 0, dst, r.cap, &n);
        EXPECT_EQ(next, r.next) << r.in;
        EXPECT_EQ(std::vector<std::uint8_t>(dst, dst + n), r.want) << r.in;
    }
}

// D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A half without its partner becomes
// U+FFFD and the unit after it is still read. A single byte counts as a whole value, but an odd
// byte after complete units is dropped.
TEST(FontsCmUtf16, DecodesPairsAndReplacesBrokenSurrogates) {
    struct row {
        std::string in;
        std::vector<std::uint32_t> want;
    } rows[] = {
        {"", {}},
        {"\x41", {0x41}},
        {std::string("\x00\x41\x00", 3), {0x41}},
        {std::string("\xD8\x3D\xDE\x00", 4), {0x1F600}},
        {"\xD8\x3D", {0xFFFD}},
        {std::string("\xDE\x00\x20\x19", 4), {0xFFFD, 0x2019}},
        {std::string("\xD8\x3D\x00\x41", 4), {0xFFFD, 0x41}},
        {std::string(40, 'a'), std::vector<std::uint32_t>(16, 0x6161)},
    };
    for (const row& r : rows) {
        // cm_utf16 is given no capacity, so the buffer must have room for kMaxMappedCodePoints.
        // The last row feeds it 20 units and gets 16 back.
        std::uint32_t out[kMaxMappedCodePoints];
        const auto* d = reinterpret_cast<const std::uint8_t*>(r.in.data());
        const std::int32_t n = cm_utf16(d, static_cast<std::int32_t>(r.in.size()), out);
        EXPECT_EQ(std::vector<std::uint32_t>(out, out + n), r.want) << testing::PrintToString(r.in);
    }
}

TEST(FontsTuStore, GrowsByTheRulesAndKeepsEveryMapping) {
    font_guard g;
    const std::uint32_t a = 'a';
    // The capacity starts at 256 and doubles until the code fits: 256 needs 512, and 5000 passes
    // 4096 and ends at 8192. The limit is 65536, so code 0x10000 is ignored and leaves the map as
    // it was.
    tu_set(&g.f, 3, &a, 1);
    EXPECT_EQ(g.f.tu_map_cap, 256);
    tu_set(&g.f, 256, &a, 1);
    EXPECT_EQ(g.f.tu_map_cap, 512);
    tu_set(&g.f, 5000, &a, 1);
    EXPECT_EQ(g.f.tu_map_cap, 8192);
    tu_set(&g.f, 0xFFFF, &a, 1);
    EXPECT_EQ(g.f.tu_map_cap, 65536);
    tu_set(&g.f, 0x10000, &a, 1);
    EXPECT_EQ(g.f.tu_map_cap, 65536);
    for (std::uint32_t code : {3u, 256u, 5000u, 0xFFFFu}) EXPECT_EQ(emitted(g.f, code), "a");
    // Starts at 1 so that the 0 for an unmapped code must have been written by tu_emit.
    int mapped = 1;
    EXPECT_EQ(emitted(g.f, 4, &mapped), "");
    EXPECT_EQ(mapped, 0);
    EXPECT_EQ(emitted(g.f, 0x10000, &mapped), "");
    EXPECT_EQ(mapped, 0);

    // A first code beyond the starting size goes straight to the capacity that holds it.
    font_guard empty;
    tu_set(&empty.f, 300, &a, 1);
    EXPECT_EQ(empty.f.tu_map_cap, 512);
}

// A single nonzero code point fits in the map word itself; other texts go to the pool as a count
// followed by their code points. Here fi takes 1 + 2 words and the zero text 1 + 1, so the pool
// holds 5. U+0000 cannot stand in the map, where a word of 0 means unmapped.
TEST(FontsTuStore, PoolHoldsLongAndZeroTextsAndGrows) {
    font_guard g;
    const std::uint32_t fi[2] = {'f', 'i'};
    const std::uint32_t zero = 0;
    tu_set(&g.f, 1, fi, 2);
    tu_set(&g.f, 2, &zero, 1);
    EXPECT_EQ(g.f.tu_pool_cap, 256);
    EXPECT_EQ(g.f.tu_pool_len, 5);
    int mapped = 0;
    EXPECT_EQ(emitted(g.f, 1, &mapped), "fi");
    EXPECT_EQ(emitted(g.f, 2, &mapped), "");
    EXPECT_EQ(mapped, 1);
    // Remapping appends; the pool doubles when len + n reaches the cap.
    std::vector<std::uint32_t> many(20, 'x');
    // Each call cuts the 20 code points to 16 and appends 17 words, as old records are not reused.
    // That makes 5 + 340 = 345 words, past 256, so the pool has doubled once to 512.
    for (int i = 0; i < 20; ++i) tu_set(&g.f, 7, many.data(), 20);
    EXPECT_EQ(g.f.tu_pool_len, 5 + 20 * 17);
    EXPECT_EQ(g.f.tu_pool_cap, 512);
    EXPECT_EQ(emitted(g.f, 7), std::string(16, 'x'));
    // Text stored before the pool grew must still be reached through its map word.
    EXPECT_EQ(emitted(g.f, 1), "fi");
}

// Reads the CMap into a fresh font for each call, so rows cannot affect one another. The result is
// a copy and outlives the font.
std::string cmap_text(const std::string& cmap, std::uint32_t code, int* mapped = nullptr) {
    font_guard g;
    tu_read_cmap(&g.f, reinterpret_cast<const std::uint8_t*>(cmap.data()),
                 static_cast<std::int64_t>(cmap.size()));
    return emitted(g.f, code, mapped);
}

TEST(FontsCmapRead, BfcharAndBfrangeEntries) {
    const std::string surrogate_char = "beginbfchar <0003> <D83DDE00> <0004> <D83D> endbfchar";
    const std::string fi_range =
        "beginbfrange <0000> <0001> [<0066 0069> <0066 006C>] endbfrange";
    struct row {
        const char* name;
        std::string cmap;
        std::uint32_t code;
        std::string want;
        // Tells a code that is mapped to empty text (1) from one that has no entry (0); both give
        // an empty string.
        int mapped;
    } rows[] = {
        {"one-byte source", "beginbfchar\n<20> <0041>\nendbfchar", 0x20, "A", 1},
        {"two-byte source", "beginbfchar\n<0020> <0041>\nendbfchar", 0x20, "A", 1},
        {"surrogate pair", surrogate_char, 3, "\xF0\x9F\x98\x80", 1},
        {"lone high surrogate", surrogate_char, 4, "\xEF\xBF\xBD", 1},
        {"empty text", "beginbfchar <0005> <0000> endbfchar", 5, "", 1},
        {"glyph name destination", "beginbfchar <20> /space <21> <0042> endbfchar", 0x20, "", 0},
        {"entry after glyph name", "beginbfchar <20> /space <21> <0042> endbfchar", 0x21, "B", 1},
        {"range counts up", "beginbfrange <0000> <0002> <0041> endbfrange", 2, "C", 1},
        {"reversed range keeps low", "beginbfrange <0010> <0005> <0041> endbfrange", 0x10, "A", 1},
        {"reversed range only low", "beginbfrange <0010> <0005> <0041> endbfrange", 0x11, "", 0},
        {"range array first", fi_range, 0, "fi", 1},
        {"range array second", fi_range, 1, "fl", 1},
        {"range array past high", "beginbfrange <00> <00> [<0041> <0042>] endbfrange", 1, "", 0},
        {"range over whole space",
         "beginbfrange <0000> <FFFF> <0020> endbfrange", 0xFFFF, "\xF0\x90\x80\x9F", 1},
        {"three-byte source dropped", "beginbfchar <010000> <0041> endbfchar", 0, "", 0},
        {"comment holds the section", "%beginbfchar <20> <0041>\n<20> <0042>", 0x20, "", 0},
        {"comment ends at line break", "beginbfchar %x\n<20> <0041> endbfchar", 0x20, "A", 1},
        {"lower case and breaks", "beginbfchar <0 0\r\n4a> <00\n6a> endbfchar", 0x4A, "j", 1},
        {"outside any section", "<20> <0041>", 0x20, "", 0},
        {"missing end keyword", "beginbfchar <20> <0041> <21> <0042>", 0x21, "B", 1},
        {"remapped code", "beginbfchar <20> <0041> <20> <0042> endbfchar", 0x20, "B", 1},
        {"unterminated source", "beginbfchar <20> <0041> <21", 0x20, "A", 1},
        {"char after range wins",
         "beginbfrange <10> <20> <0041> endbfrange beginbfchar <15> <007A> endbfchar", 0x15, "z", 1},
        {"range after char wins",
         "beginbfchar <15> <007A> endbfchar beginbfrange <10> <20> <0041> endbfrange", 0x15, "F", 1},
        {"empty destination keeps the older entry",
         "beginbfchar <15> <007A> endbfchar beginbfrange <10> <20> <> endbfrange", 0x15, "z", 1},
        {"array element after range",
         "beginbfrange <10> <20> <0041> <14> <16> [<0078> <0079>] endbfrange", 0x15, "y", 1},
        {"array element past its high keeps the range",
         "beginbfrange <10> <20> <0041> <14> <14> [<0078> <0079>] endbfrange", 0x15, "F", 1},
    };
    for (const row& r : rows) {
        int mapped = -1;
        EXPECT_EQ(cmap_text(r.cmap, r.code, &mapped), r.want) << r.name;
        EXPECT_EQ(mapped, r.mapped) << r.name;
    }
}

TEST(FontsCmapRead, LongDestinationKeepsSixteenCodePoints) {
    std::string dest;
    for (int i = 0; i < 20; ++i) dest += "0041";
    EXPECT_EQ(cmap_text("beginbfchar <01> <" + dest + "> endbfchar", 1), std::string(16, 'A'));
}

TEST(FontsCmapRead, PoolRecordsStandInFileOrder) {
    // The map words and pool records a file-order reading leaves: the first
    // text appended is the first entry's.
    const std::string cmap =
        "beginbfchar <01> <00660069> <02> <0000> endbfchar\n"
        "beginbfrange <03> <04> <0066006C> <07> <05> [<0041> <00410042>] endbfrange";
    font_guard g;
    tu_read_cmap(&g.f, reinterpret_cast<const std::uint8_t*>(cmap.data()),
                 static_cast<std::int64_t>(cmap.size()));
    ASSERT_EQ(g.f.tu_map_cap, 256);
    // Four records starting at 0, 3, 5 and 8: "fi" for code 1, the zero text for code 2, then "fl"
    // and "fm" for codes 3 and 4, whose last code point counts up. The reversed range <07> <05>
    // covers code 7 alone, so its second array element is beyond the high and leaves no record.
    const std::uint32_t want_pool[] = {2, 'f', 'i', 1, 0, 2, 'f', 'l', 2, 'f', 'm'};
    ASSERT_EQ(g.f.tu_pool_len, 11);
    EXPECT_EQ(std::vector<std::uint32_t>(g.f.tu_pool, g.f.tu_pool + 11),
              std::vector<std::uint32_t>(std::begin(want_pool), std::end(want_pool)));
    // Indexed by code. kPoolRef marks a word as a pool position, which keeps the record at
    // position 0 apart from an unmapped code. Code 7 holds its one code point directly.
    const std::uint32_t want_map[] = {0,           kPoolRef | 0, kPoolRef | 3, kPoolRef | 5,
                                      kPoolRef | 8, 0,           0,            'A'};
    EXPECT_EQ(std::vector<std::uint32_t>(g.f.tu_map, g.f.tu_map + 8),
              std::vector<std::uint32_t>(std::begin(want_map), std::end(want_map)));
}

TEST(FontsCmapRead, ManyWholeRangesKeepOnlyLiveTexts) {
    // Each entry remaps every code; only the last one's texts may stay, so
    // neither the pool nor the work grows with the number of entries.
    std::string cmap = "beginbfrange\n";
    for (int i = 0; i < 2000; ++i) cmap += "<0000> <FFFF> <00410042>\n";
    cmap += "<0000> <FFFF> <00610062>\nendbfrange\n";
    font_guard g;
    tu_read_cmap(&g.f, reinterpret_cast<const std::uint8_t*>(cmap.data()),
                 static_cast<std::int64_t>(cmap.size()));
    EXPECT_EQ(g.f.tu_map_cap, 65536);
    // One record of 3 words, a count and two code points, for each of the 65536 codes. Storing all
    // 2001 entries would take 2001 times as much.
    EXPECT_EQ(g.f.tu_pool_len, 65536 * 3);
    EXPECT_EQ(emitted(g.f, 0), "ab");
    EXPECT_EQ(emitted(g.f, 1), "ac");
}

// The CMap read the plain way: every entry stored in file order.
struct in_order_cmap {
    std::vector<std::vector<std::uint32_t>> map = std::vector<std::vector<std::uint32_t>>(0x10000);
    // Kept apart from the text because a code mapped to U+0000 counts as mapped although it emits
    // no bytes.
    std::vector<bool> mapped = std::vector<bool>(0x10000, false);

    // An empty text or a code outside 0 to 0xFFFF changes nothing, so an older mapping stays.
    // Otherwise the new text, cut to 16 code points, replaces the old one.
    void set(std::int64_t code, const std::uint32_t* cps, std::int32_t n) {
        if (n <= 0 || code < 0 || code > 0xFFFF) return;
        map[code].assign(cps, cps + std::min(n, 16));
        mapped[code] = true;
    }

    static bool space(std::uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }

    // Reads big-endian and stops after four bytes. <010000> gives 0x10000, which set then refuses.
    static std::int64_t code_of(const std::uint8_t* b, std::int32_t n) {
        std::int64_t v = 0;
        for (std::int32_t i = 0; i < n && i < 4; ++i) v = v * 256 + b[i];
        return v;
    }

    // Shares cm_hex and cm_utf16 with the reader under test, so the comparison covers how entries
    // are parsed and ordered, not those two helpers, which have tests of their own. cps needs room
    // for 16 values.
    std::int64_t dest(const std::uint8_t* d, std::int64_t len, std::int64_t p, std::uint32_t* cps,
                      std::int32_t* n) {
        std::uint8_t bytes[64];
        std::int32_t got = 0;
        p = cm_hex(d, len, p, bytes, 64, &got);
        *n = cm_utf16(bytes, got, cps);
        return p;
    }

    void read(const std::string& text) {
        const auto* d = reinterpret_cast<const std::uint8_t*>(text.data());
        const auto len = static_cast<std::int64_t>(text.size());
        auto at = [&](std::int64_t p, const char* kw) {
            // compare clips at the end of the text, so a keyword cut short there does not match.
            return text.compare(static_cast<std::size_t>(p), std::strlen(kw), kw) == 0;
        };
        int mode = 0;  // 0 none, 1 char, 2 range
        std::int64_t p = 0;
        while (p < len) {
            // Comes before the keyword checks, so a keyword inside a comment neither opens nor
            // closes a section.
            if (d[p] == '%') {
                while (p < len && d[p] != '\r' && d[p] != '\n') ++p;
            } else if (at(p, "beginbfchar")) {
                mode = 1, p += 11;
            } else if (at(p, "beginbfrange")) {
                mode = 2, p += 12;
            } else if (at(p, "endbfchar")) {
                mode = 0, p += 9;
            } else if (at(p, "endbfrange")) {
                mode = 0, p += 10;
            } else if (d[p] != '<' || mode == 0) {
                ++p;
            } else {
                std::uint8_t src[8];
                std::int32_t sn = 0;
                p = cm_hex(d, len, p, src, 8, &sn);
                // An entry that ends with the text is dropped whole; nothing has been stored for
                // it yet.
                if (p >= len) return;
                while (p < len && space(d[p])) ++p;
                if (p >= len) return;
                const std::int64_t low = code_of(src, sn);
                std::uint32_t cps[16];
                std::int32_t n = 0;
                if (mode == 1) {
                    if (d[p] == '<') {
                        p = dest(d, len, p, cps, &n);
                        set(low, cps, n);
                    } else if (d[p] == '/') {
                        while (p < len && !space(d[p])) ++p;
                    }
                    // Any other byte here is left in place for the main loop, and the source code
                    // just read is given up.
                    continue;
                }
                if (d[p] != '<') continue;
                std::uint8_t hb[8];
                std::int32_t hn = 0;
                p = cm_hex(d, len, p, hb, 8, &hn);
                if (p >= len) return;
                while (p < len && space(d[p])) ++p;
                if (p >= len) return;
                std::int64_t high = code_of(hb, hn);
                // A reversed range, or one 0x10000 codes or wider, is cut to its low code: <0010>
                // <0005> covers 0x10 alone.
                if (high < low || high - low >= 0x10000) high = low;
                if (d[p] == '<') {
                    p = dest(d, len, p, cps, &n);
                    // Guards cps[n - 1], which the loop counts up after each code; with an empty
                    // destination there is no last code point.
                    if (n > 0)
                        for (std::int64_t c = low; c <= high && c <= 0xFFFF; ++c, ++cps[n - 1])
                            set(c, cps, n);
                } else if (d[p] == '[') {
                    std::int64_t c = low;
                    for (++p; p < len && d[p] != ']';) {
                        if (d[p] != '<') {
                            ++p;
                            continue;
                        }
                        p = dest(d, len, p, cps, &n);
                        if (c <= high) set(c, cps, n);
                        // Counts each element, stored or not: an empty string or one past the high
                        // still uses up its code, so later elements keep their place.
                        ++c;
                    }
                    if (p < len) ++p;
                }
            }
        }
    }

    // The code's text, appended to out.
    void emit(strbuf* out, std::int64_t code) const {
        for (std::uint32_t cp : map[code]) utf8_emit(out, cp);
    }
};

// Random CMaps of overlapping ranges, arrays, repeated codes, empty and long
// destinations: writing each code once, newest first, must leave exactly the
// texts that storing every entry in file order leaves.
TEST(FontsCmapRead, WrittenNewestFirstMatchesFileOrder) {
    // A fixed seed, so a failing run can be repeated with the same standard library.
    std::mt19937 rng(1222);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto hex = [](unsigned v, int digits) {
        static const char* x = "0123456789ABCDEF";
        std::string s;
        for (int i = digits - 1; i >= 0; --i) s += x[(v >> (4 * i)) & 15];
        return s;
    };
    auto code = [&]() {
        // Nine draws in twelve fall in 0 to 300, which makes entries overlap often. The rest try
        // the top edge of the code space, three-byte codes just above it that must be dropped, and
        // one-byte sources.
        switch (pick(0, 11)) {
            case 0: return "<" + hex(pick(0xFFF0, 0xFFFF), 4) + ">";
            case 1: return "<" + hex(pick(0x10000, 0x10100), 6) + ">";
            case 2: return "<" + hex(pick(0, 255), 2) + ">";
            default: return "<" + hex(pick(0, 300), 4) + ">";
        }
    };
    auto dest = [&]() {
        std::string s = "<";
        // One draw in ten may give no units or up to 20, which reaches both the empty destination
        // and the cut at 16 code points.
        const int units = pick(0, 9) == 0 ? pick(0, 20) : pick(1, 3);
        for (int i = 0; i < units; ++i) {
            switch (pick(0, 9)) {
                // Surrogate halves are drawn independently, so both joined pairs and lone halves
                // occur.
                case 0: s += "D83D"; break;
                case 1: s += "DE00"; break;
                case 2: s += "0000"; break;
                default: s += hex(pick(0x20, 0x3000), 4);
            }
        }
        // Leaves an odd number of digits, which cm_hex pads with a zero.
        if (pick(0, 15) == 0) s += "4";
        return s + ">";
    };
    for (int round = 0; round < 200; ++round) {
        std::string cmap;
        for (int sections = pick(1, 5); sections > 0; --sections) {
            const bool ranges = pick(0, 1);
            cmap += ranges ? "beginbfrange\n" : "beginbfchar\n";
            for (int n = pick(1, 25); n > 0; --n) {
                if (!ranges) {
                    cmap += code() + " " + (pick(0, 12) == 0 ? std::string("/a") : dest()) + "\n";
                    continue;
                }
                const std::string low = code();
                const std::string high = pick(0, 15) == 0 ? "<FFFF>" : code();
                if (pick(0, 2) == 0) {
                    cmap += low + " " + high + " [";
                    // Up to eight elements whatever the range covers, so arrays both fall short of
                    // the high and run past it.
                    for (int k = pick(0, 8); k > 0; --k) cmap += dest() + " ";
                    cmap += "]\n";
                } else {
                    cmap += low + " " + high + " " + dest() + "\n";
                }
            }
            if (pick(0, 9) == 0) cmap += "% endbfchar <0001> <0041>\n";
            // One section in eight has no end keyword; the next begin keyword must then switch the
            // section type.
            if (pick(0, 7) != 0) cmap += ranges ? "endbfrange\n" : "endbfchar\n";
        }
        // Some CMaps end inside an entry.
        if (pick(0, 3) == 0)
            cmap.resize(static_cast<std::size_t>(pick(0, static_cast<int>(cmap.size()))));
        in_order_cmap want;
        want.read(cmap);

        font_guard g;
        tu_read_cmap(&g.f, reinterpret_cast<const std::uint8_t*>(cmap.data()),
                     static_cast<std::int64_t>(cmap.size()));
        strbuf got, expect;
        int wrong = 0;
        for (std::int64_t c = 0; c <= 0xFFFF && wrong < 3; ++c) {
            // Both buffers collect the text of all codes, so the start of each text is kept as an
            // offset; a pointer could go stale when a buffer grows.
            const std::size_t got_at = got.len, expect_at = expect.len;
            const int mapped = tu_emit(&got, g.f, static_cast<std::uint32_t>(c));
            want.emit(&expect, c);
            const std::string_view got_text(got.data ? got.data + got_at : "", got.len - got_at);
            const std::string_view want_text(expect.data ? expect.data + expect_at : "",
                                             expect.len - expect_at);
            // Flag and bytes are both compared, since a code mapped to U+0000 and an unmapped one
            // give the same empty text.
            if (mapped != (want.mapped[c] ? 1 : 0) || got_text != want_text) {
                // Three wrong codes end the round, because one bad range could otherwise print the
                // whole CMap thousands of times.
                ++wrong;
                ADD_FAILURE() << "code " << c << " in\n" << cmap;
            }
        }
        strbuf_free(&got);
        strbuf_free(&expect);
    }
}

}  // namespace
}  // namespace lectern
