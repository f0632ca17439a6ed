// Font loading and character mapping: CMap reading, the text of codes,
// glyph-name lookup and W arrays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "font_fixture.h"
#include "fonts/glyph_names.h"
#include "fonts/tables.h"
#include "fonts/tounicode.h"

namespace {

using namespace lectern;

std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// A ToUnicode map as producers write it for a CJK subset: bfchar blocks of
// 100 entries and some short ranges.
std::string typical_cmap(int chars) {
    // The number of entries is rounded up to whole blocks: 10000 gives 100 blocks, while 150 would
    // give 200 entries.
    std::string s = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    for (int i = 0; i < chars; i += 100) {
        s += "100 beginbfchar\n";
        for (int j = i; j < i + 100; ++j) s += "<" + hex4(j) + "> <" + hex4(0x4E00 + j) + ">\n";
        s += "endbfchar\n";
    }
    // Three forms of range: consecutive targets (F000 to 0020, F0FF to 011F), an array with one
    // two-letter target per code (F100 to "fi"), and a surrogate pair whose low half counts up
    // (F200 to U+1D400). The codes start at F000, above those of the bfchar blocks.
    s += "3 beginbfrange\n<F000> <F0FF> <0020>\n<F100> <F101> [<00660069> <0066006C>]\n"
         "<F200> <F2FF> <D835DC00>\nendbfrange\nendcmap\n";
    return s;
}

void read_cmap(benchmark::State& state, const std::string& cmap) {
    for (auto _ : state) {
        // A new font each time, so no map from an earlier pass is reused; its release is part of
        // the time measured.
        font_info f;
        tu_read_cmap(&f, reinterpret_cast<const std::uint8_t*>(cmap.data()),
                     static_cast<std::int64_t>(cmap.size()));
        benchmark::DoNotOptimize(f.tu_map);
        font_release(&f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(cmap.size()));
}

void BM_CmapTypical(benchmark::State& state) { read_cmap(state, typical_cmap(10000)); }
BENCHMARK(BM_CmapTypical);

// Many entries that each remap the whole code space.
void BM_CmapWholeRanges(benchmark::State& state) {
    std::string s = "beginbfrange\n";
    // Expanded code by code, these entries would mean 2,000 times 65,536 assignments, about 131
    // million, from a few dozen bytes each.
    for (int i = 0; i < 2000; ++i) s += "<0000> <FFFF> <00410042>\n";
    s += "endbfrange\n";
    read_cmap(state, s);
}
BENCHMARK(BM_CmapWholeRanges);

void BM_CodeTextType0(benchmark::State& state) {
    const std::string cmap = typical_cmap(10000);
    // Set up once outside the loop, so only the lookups are timed.
    font_info f;
    f.kind = FONT_TYPE0;
    tu_read_cmap(&f, reinterpret_cast<const std::uint8_t*>(cmap.data()),
                 static_cast<std::int64_t>(cmap.size()));
    strbuf out;
    std::uint32_t code = 0;
    for (auto _ : state) {
        // Only the length is reset, at 512 KB, so the output stays bounded however many iterations
        // the library runs.
        if (out.len > (1u << 19)) out.len = 0;
        emit_code_text(&out, f, code);
        benchmark::DoNotOptimize(code_width(f, code));
        // 37 shares no factor with 10000, so all mapped codes are visited before any repeats, and
        // neighbours are not read in order: 9990 is followed by 27.
        code = (code + 37) % 10000;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    strbuf_free(&out);
    font_release(&f);
}
BENCHMARK(BM_CodeTextType0);

void BM_GlyphToUnicode(benchmark::State& state) {
    // The names differ in shape (plain, uni and u with hex digits, a dotted suffix, parts joined
    // by underscores), and the result is the mean over the mix.
    const char* names[] = {"A", "zstroke", "quoteright", "uni2019", "a.sc", "f_f_i", "u1F600"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(glyph_to_unicode(names[i]));
        i = (i + 1) % (sizeof names / sizeof names[0]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GlyphToUnicode);

// font_parse of a Type0 font whose descendant's W has many runs and ranges.
void BM_ParseType0W(benchmark::State& state) {
    std::string w = "/W [";
    // Each run gives widths to five CIDs and leaves the next five out: 0 to 4, then 10 to 14.
    for (int i = 0; i < 20000; i += 10) w += " " + std::to_string(i) + " [500 510 520 530 540]";
    // These ranges all cover every CID and overlap the runs and each other, with widths cycling
    // from 300 to 308.
    for (int i = 0; i < 2000; ++i) w += " 0 65535 " + std::to_string(300 + i % 9);
    w += " ]";
    test::font_fixture fx(test::pdf_builder()
                              .object(5, "<< /Subtype /Type0 /DescendantFonts [6 0 R] >>")
                              .object(6, "<< /Subtype /CIDFontType2 /DW 1000 " + w + " >>"));
    for (auto _ : state) {
        font_info f;
        fx.parse(5, &f);
        benchmark::DoNotOptimize(f.cid_width_count);
        font_release(&f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fx.len());
}
BENCHMARK(BM_ParseType0W);

}  // namespace

BENCHMARK_MAIN();
