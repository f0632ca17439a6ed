// ToUnicode maps: the CMap reader, the map store and its text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fonts/font_info.h"
#include "fonts/tounicode.h"

namespace lectern {
namespace {

struct font_guard {
    font_info f;
    ~font_guard() { font_release(&f); }
};

std::string emitted(const font_info& f, std::uint32_t code, int* mapped = nullptr) {
    strbuf b;
    const int m = tu_emit(&b, f, code);
    if (mapped) *mapped = m;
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

TEST(FontsCmHex, ReadsPairsSkipsJunkAndStopsAtCapacity) {
    struct row {
        std::string in;
        std::int32_t cap;
        std::vector<std::uint8_t> want;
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
        std::int32_t n = -1;
        const auto* d = reinterpret_cast<const std::uint8_t*>(r.in.data());
        const std::int64_t next =
            cm_hex(d, static_cast<std::int64_t>(r.in.size()), 0, dst, r.cap, &n);
        EXPECT_EQ(next, r.next) << r.in;
        EXPECT_EQ(std::vector<std::uint8_t>(dst, dst + n), r.want) << r.in;
    }
}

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
        std::uint32_t out[kMaxMappedCodePoints];
        const auto* d = reinterpret_cast<const std::uint8_t*>(r.in.data());
        const std::int32_t n = cm_utf16(d, static_cast<std::int32_t>(r.in.size()), out);
        EXPECT_EQ(std::vector<std::uint32_t>(out, out + n), r.want) << testing::PrintToString(r.in);
    }
}

TEST(FontsTuStore, GrowsByTheRulesAndKeepsEveryMapping) {
    font_guard g;
    const std::uint32_t a = 'a';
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
    int mapped = 1;
    EXPECT_EQ(emitted(g.f, 4, &mapped), "");
    EXPECT_EQ(mapped, 0);
    EXPECT_EQ(emitted(g.f, 0x10000, &mapped), "");
    EXPECT_EQ(mapped, 0);

    font_guard empty;
    tu_set(&empty.f, 300, &a, 1);
    EXPECT_EQ(empty.f.tu_map_cap, 512);
}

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
    for (int i = 0; i < 20; ++i) tu_set(&g.f, 7, many.data(), 20);
    EXPECT_EQ(g.f.tu_pool_len, 5 + 20 * 17);
    EXPECT_EQ(g.f.tu_pool_cap, 512);
    EXPECT_EQ(emitted(g.f, 7), std::string(16, 'x'));
    EXPECT_EQ(emitted(g.f, 1), "fi");
}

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
    EXPECT_EQ(g.f.tu_pool_len, 65536 * 3);
    EXPECT_EQ(emitted(g.f, 0), "ab");
    EXPECT_EQ(emitted(g.f, 1), "ac");
}

}  // namespace
}  // namespace lectern
