// Pages sharing one large font, one large Font dictionary or one large
// XObject dictionary: the whole-document text, whose pages share a font
// cache, against extracting every page without one (the font and its
// ToUnicode map, or the dictionary, read again for every page).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/extract.h"
#include "loaded_doc.h"
#include "lectern.h"
#include "page/accel/font_cache.h"
#include "page/extract.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;

// All three builders write this many pages and both extraction loops report it as their item
// count, so the rates of a cached and a per-page run compare directly.
constexpr int kPages = 10000;
// Must stay a multiple of 100, since each bfchar block below announces exactly 100 entries.
constexpr int kMappings = 20000;

// Four uppercase hex digits, zero-padded: 20 gives 0014. The mask keeps the value to 16 bits, so
// the digits and the terminator always fit in b.
std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// 10,000 pages that inherit one Type0 font whose ToUnicode map has 20,000
// bfchar entries (compressed to a few KB); each page shows 20 codes.
const std::string& shared_font_file() {
    // Built on the first call and kept for the process, so the cached and the per-page benchmark
    // read the same file. The call is made while the arguments are evaluated, before the timed
    // loop starts, so building the file is not measured.
    static const std::string path = [] {
        std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                           "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
        for (int i = 0; i < kMappings; i += 100) {
            cmap += "100 beginbfchar\n";
            // Code j maps to U+4E00 + j. The last one, 19999, gives 9C1F, which is still four
            // digits and below the surrogates, so each target is a single UTF-16 unit.
            for (int j = i; j < i + 100; ++j)
                cmap += "<" + hex4(static_cast<unsigned>(j)) + "> <" +
                        hex4(static_cast<unsigned>(0x4E00 + j)) + ">\n";
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\n";
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        // Page p is object 100 + 2p and its content 101 + 2p: page 0 takes 100 and 101, page 9999
        // takes 20098 and 20099. The loop that writes the pages must use the same numbers, and the
        // start at 100 keeps them clear of the shared objects.
        for (int p = 0; p < kPages; ++p) kids += std::to_string(100 + 2 * p) + " 0 R ";
        // The font hangs on the root of the page tree and no page has Resources of its own, so
        // every page resolves F1 to the same object 3.
        b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                        " /Resources << /Font << /F1 3 0 R >> >> >>");
        // Identity-H reads codes of two bytes, so each group from hex4 in a page's string is one
        // code.
        b.object(3, "<< /Type /Font /Subtype /Type0 /BaseFont /Sans /Encoding /Identity-H "
                    "/DescendantFonts [4 0 R] /ToUnicode 5 0 R >>");
        b.object(4, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sans /DW 1000 >>");
        b.flate_stream(5, "", cmap);
        for (int p = 0; p < kPages; ++p) {
            std::string codes;
            // The codes run on from page to page: page 0 shows 0 to 19, page 1 shows 20 to 39. At
            // page 1000 the product reaches 20000 and wraps to 0, so the first 1,000 pages use
            // every mapping once and later pages repeat them.
            for (int k = 0; k < 20; ++k) codes += hex4(static_cast<unsigned>((p * 20 + k) % kMappings));
            b.object(100 + 2 * p, "<< /Type /Page /Parent 2 0 R /Contents " +
                                      std::to_string(101 + 2 * p) + " 0 R >>");
            b.stream(101 + 2 * p, "", "BT /F1 10 Tf 72 700 Td <" + codes + "> Tj ET");
        }
        // Each builder writes under its own file name, because all three files can be in use in
        // one process.
        return b.write(lectern::test::temp_dir() / "font-cache-bench.pdf");
    }();
    return path;
}

// 10,000 pages that inherit a Font dictionary of about 1 MB: two fonts
// and 40,000 entries that name no object.
const std::string& large_font_dict_file() {
    static const std::string path = [] {
        std::string dict = "<< /F1 3 0 R ";
        // The filler sits between the two real fonts, so a reader going through the dictionary in
        // order passes all 40,000 entries before it finds F2.
        for (int k = 0; k < 40000; ++k) dict += "/Junk" + std::to_string(k) + " /Name ";
        dict += "/F2 4 0 R >>";
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int p = 0; p < kPages; ++p) kids += std::to_string(100 + 2 * p) + " 0 R ";
        // The dictionary is named by reference and not written inline, so all pages point at one
        // object 5.
        b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                        " /Resources << /Font 5 0 R >> >>");
        b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        b.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
        b.object(5, dict);
        for (int p = 0; p < kPages; ++p) {
            b.object(100 + 2 * p, "<< /Type /Page /Parent 2 0 R /Contents " +
                                      std::to_string(101 + 2 * p) + " 0 R >>");
            // Each page selects both F1 and F2, the first and the last entry, so finding the first
            // alone is not enough.
            b.stream(101 + 2 * p, "", "BT /F1 10 Tf 72 700 Td (Page " + std::to_string(p) +
                                          ") Tj /F2 10 Tf ( text) Tj ET");
        }
        return b.write(lectern::test::temp_dir() / "font-dict-bench.pdf");
    }();
    return path;
}

// 10,000 pages that inherit an XObject dictionary of about 1 MB: 40,000
// entries that name no object, then one form; each page paints it once.
const std::string& large_xobject_dict_file() {
    static const std::string path = [] {
        std::string dict = "<< ";
        for (int k = 0; k < 40000; ++k) dict += "/Junk" + std::to_string(k) + " /Name ";
        // Fm1 comes last for the same reason as F2 in the font dictionary: the filler lies in
        // front of it.
        dict += "/Fm1 6 0 R >>";
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int p = 0; p < kPages; ++p) kids += std::to_string(100 + 2 * p) + " 0 R ";
        b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                        " /Resources << /Font << /F1 3 0 R >> /XObject 5 0 R >> >>");
        b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        b.object(5, dict);
        // The form has no Resources, and the only F1 in the file is the one in the root's, so its
        // text depends on the resources of the page that paints it.
        b.stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 600 800]",
                 "BT /F1 10 Tf 72 650 Td (form text) Tj ET");
        for (int p = 0; p < kPages; ++p) {
            b.object(100 + 2 * p, "<< /Type /Page /Parent 2 0 R /Contents " +
                                      std::to_string(101 + 2 * p) + " 0 R >>");
            b.stream(101 + 2 * p, "", "BT /F1 10 Tf 72 700 Td (Page " + std::to_string(p) +
                                          ") Tj ET /Fm1 Do");
        }
        return b.write(lectern::test::temp_dir() / "xobject-dict-bench.pdf");
    }();
    return path;
}

void extract_all_cached(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        lectern_cleanup();  // a fresh load and an empty cache each time
        // The text is handed over to the caller, which releases it with free; the release is timed
        // here and in the per-page loop alike.
        char* text = lectern::extract_all_pages(path.c_str());
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPages);
}

void extract_all_per_page(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // Declared inside the loop so that each iteration pays for a load, as the cached run does;
        // otherwise the two times would not cover the same work.
        lectern::loaded_doc d;
        if (d.load(path.c_str()) != 0) {
            state.SkipWithError("load failed");
            // SkipWithError only marks the run as failed, so the function has to leave by itself
            // before it touches a document that did not load.
            return;
        }
        for (std::int32_t i = 0; i < d.doc.pages.count; ++i) {
            // Pages are counted from 0 here. The null third argument means no font cache is
            // passed, which is what this side of the comparison measures.
            char* text = lectern::extract_page(d.doc, i, nullptr);
            benchmark::DoNotOptimize(text);
            std::free(text);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPages);
}

void BM_SharedFontCached(benchmark::State& state) { extract_all_cached(state, shared_font_file()); }
BENCHMARK(BM_SharedFontCached)->Unit(benchmark::kMillisecond);

void BM_SharedFontPerPage(benchmark::State& state) {
    extract_all_per_page(state, shared_font_file());
}
// One iteration is forced because a single pass already reads the font for 10,000 pages; left to
// itself, the library could choose to repeat it.
BENCHMARK(BM_SharedFontPerPage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeFontDictCached(benchmark::State& state) {
    extract_all_cached(state, large_font_dict_file());
}
BENCHMARK(BM_LargeFontDictCached)->Unit(benchmark::kMillisecond);

void BM_LargeFontDictPerPage(benchmark::State& state) {
    extract_all_per_page(state, large_font_dict_file());
}
BENCHMARK(BM_LargeFontDictPerPage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeXObjectDictCached(benchmark::State& state) {
    extract_all_cached(state, large_xobject_dict_file());
}
BENCHMARK(BM_LargeXObjectDictCached)->Unit(benchmark::kMillisecond);

void BM_LargeXObjectDictPerPage(benchmark::State& state) {
    extract_all_per_page(state, large_xobject_dict_file());
}
BENCHMARK(BM_LargeXObjectDictPerPage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
