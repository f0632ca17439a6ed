// The page-tree walk on files whose object dictionaries overlap: every
// dictionary span runs on to one far endobj. Each size doubles the object
// count, so the time per byte shows how the walk grows with the file.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/document.h"
#include "load/load.h"
#include "pdf_builder.h"

namespace {

using lectern::test::temp_file;

// n pages whose Type stands after all of their (balanced, empty)
// dictionaries, so each page's type is read over the rest of the file;
// nodes of 4000 kids list them.
std::string far_page_types(int n) {
    std::string f = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n";
    std::string top;
    std::string nodes;
    const int first_page = 10;
    const int first_node = first_page + n;
    for (int k = 0, node = first_node; k < n; k += 4000, ++node) {
        top += std::to_string(node) + " 0 R ";
        std::string kids;
        for (int p = k; p < n && p < k + 4000; ++p) kids += std::to_string(first_page + p) + " 0 R ";
        nodes += std::to_string(node) + " 0 obj <</Type/Pages/Kids[" + kids + "]>> endobj\n";
    }
    f += "2 0 obj <</Type/Pages/Kids[" + top + "]>> endobj\n" + nodes;
    for (int p = 0; p < n; ++p) f += std::to_string(first_page + p) + " 0 obj <<>>\n";
    return f + "/Type /Page endobj\n";
}

// As far_page_types, but each page's dictionary opens a string that closes
// only in one run of ")" after all of them: each page's string is read to
// there before its Type is reached.
std::string far_string_types(int n) {
    std::string f = far_page_types(n);
    std::string pages;
    for (int p = 0; p < n; ++p) pages += std::to_string(10 + p) + " 0 obj <<(\n";
    const std::size_t at = f.find("10 0 obj <<>>");
    return f.substr(0, at) + pages + std::string(static_cast<std::size_t>(n), ')') + ">>\n/Type /Page endobj\n";
}

// n nested Pages nodes whose Kids arrays stay open: each node's array runs
// over the dictionaries of all deeper nodes (skipped as inline
// dictionaries) and ends in one run of 100 page references.
std::string open_kids_chain(int n) {
    std::string f = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n";
    for (int k = 2; k < n + 2; ++k) f += std::to_string(k) + " 0 obj <</Type/Pages/Kids[" + std::to_string(k + 1) + " 0 R\n";
    f += std::string(2 * static_cast<std::size_t>(n + 2), '>');
    const std::string page = std::to_string(n + 3);
    for (int r = 0; r < 100; ++r) f += " " + page + " 0 R";
    f += "] endobj\n" + std::to_string(n + 2) + " 0 obj <</Type/Page>> endobj\n" + page + " 0 obj <</Type/Page>> endobj\n";
    return f;
}

void load(benchmark::State& state, const std::string& bytes, const char* name) {
    const std::string path = temp_file(name, bytes);
    for (auto _ : state) {
        lectern::document doc;
        const int rc = lectern::doc_load(path.c_str(), &doc);
        benchmark::DoNotOptimize(rc);
        state.counters["pages"] = doc.pages.count;
        lectern::doc_free(&doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_WalkFarPageTypes(benchmark::State& state) {
    load(state, far_page_types(static_cast<int>(state.range(0))), "bench-far-types.pdf");
}

void BM_WalkFarStringTypes(benchmark::State& state) {
    load(state, far_string_types(static_cast<int>(state.range(0))), "bench-far-strings.pdf");
}

void BM_WalkOpenKidsChain(benchmark::State& state) {
    load(state, open_kids_chain(static_cast<int>(state.range(0))), "bench-open-kids.pdf");
}

}  // namespace

BENCHMARK(BM_WalkFarPageTypes)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkFarStringTypes)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkOpenKidsChain)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
