// Whole-document extraction speed, in pages per second, on generated
// documents: plain text pages, pages of heavy TJ arrays, pages whose
// content sits in a chain of forms or paints many forms, and pages of a
// document with a large object index (per-page set-up must not grow with
// the index).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "generated_docs.h"
#include "lectern.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_dir;

using lectern::bench::make_doc;

// About 45 lines of prose a page, one Tj per line.
std::string text_page(int i) { return lectern::bench::prose_page("", i, 45); }

// Every glyph its own array entry with a kerning adjustment, as some
// typesetters write justified text.
std::string tj_page(int) {
    const std::string words = "justified text set glyph by glyph with kerning between them ";
    std::string s = "BT /F1 10 Tf 12 TL 72 740 Td\n";
    for (int line = 0; line < 45; ++line) {
        s += "[";
        for (char c : words) {
            s += '(';
            s += c;
            s += ")-";
            s += c == ' ' ? "250" : "12";
            s += ' ';
        }
        s += "] TJ T*\n";
    }
    return s + "ET\n";
}

void run_all(benchmark::State& state, const std::string& path, int pages) {
    for (auto _ : state) {
        // Each iteration loads the document afresh rather than reusing the
        // one the thread kept from the last.
        lectern_cleanup();
        const char* text = lectern_extract_all(path.c_str());
        if (!text) {
            state.SkipWithError(lectern_last_error());
            return;
        }
        benchmark::DoNotOptimize(text);
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextPages500(benchmark::State& state) {
    static const std::string path = make_doc("bench-text.pdf", 500, text_page);
    run_all(state, path, 500);
}
BENCHMARK(BM_TextPages500)->Unit(benchmark::kMillisecond);

void BM_TjArrayPages500(benchmark::State& state) {
    static const std::string path = make_doc("bench-tj.pdf", 500, tj_page);
    run_all(state, path, 500);
}
BENCHMARK(BM_TjArrayPages500)->Unit(benchmark::kMillisecond);

void BM_LargeIndex2000Pages(benchmark::State& state) {
    // 2,000 short pages among 200,000 objects.
    static const std::string path = make_doc(
        "bench-index.pdf", 2000, [](int i) { return "BT /F1 12 Tf 72 700 Td (p" + std::to_string(i) + ") Tj ET"; },
        196000);
    run_all(state, path, 2000);
}
BENCHMARK(BM_LargeIndex2000Pages)->Unit(benchmark::kMillisecond);

void BM_FormChainPage(benchmark::State& state) {
    // One page painting a chain of 10,000 forms, each naming the next.
    static const std::string path = [] {
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
        b.object(10, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /N100 100 0 R >> >> "
                     "/Contents 11 0 R >>");
        b.stream(11, "", "/N100 Do");
        for (int k = 0; k < 10000; ++k) {
            const std::string next = std::to_string(101 + k);
            b.stream(100 + k, "/Type /XObject /Subtype /Form /Resources << /XObject << /N" + next + " " +
                                  next + " 0 R >> >>",
                     "(x) Tj /N" + next + " Do");
        }
        b.root(1);
        return b.write(temp_dir() / "bench-forms.pdf");
    }();
    run_all(state, path, 1);
}
BENCHMARK(BM_FormChainPage)->Unit(benchmark::kMillisecond);

void BM_ManyDoPage(benchmark::State& state) {
    // One page whose XObject dictionary names 20,000 objects and whose
    // content has 20,000 Do operators: the dictionary is read once, not once
    // for each Do.
    static const std::string path = [] {
        std::string names, content;
        for (int k = 0; k < 20000; ++k) {
            names += "/Fm" + std::to_string(k) + " 20 0 R ";
            content += "/Fm" + std::to_string(k % 200) + " Do\n";
        }
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
        b.object(10, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << " + names +
                         ">> >> /Contents 11 0 R >>");
        b.stream(11, "", content);
        b.stream(20, "/Type /XObject /Subtype /Form", "(x) Tj");
        b.root(1);
        return b.write(temp_dir() / "bench-many-do.pdf");
    }();
    run_all(state, path, 1);
}
BENCHMARK(BM_ManyDoPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
