// Whole-document extraction speed, in pages per second, on generated
// documents: plain text pages, pages of heavy TJ arrays, pages whose
// content sits in a chain of forms or paints many forms, and pages of a
// document with a large object index (per-page set-up must not grow with
// the index).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_docs.h"
#include "lectern.h"

namespace {

using namespace lectern::test;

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
    static const std::string path = bench_text_doc();
    run_all(state, path, 500);
}
BENCHMARK(BM_TextPages500)->Unit(benchmark::kMillisecond);

void BM_TjArrayPages500(benchmark::State& state) {
    static const std::string path = bench_tj_doc();
    run_all(state, path, 500);
}
BENCHMARK(BM_TjArrayPages500)->Unit(benchmark::kMillisecond);

void BM_LargeIndex2000Pages(benchmark::State& state) {
    static const std::string path = bench_index_doc();
    run_all(state, path, 2000);
}
BENCHMARK(BM_LargeIndex2000Pages)->Unit(benchmark::kMillisecond);

void BM_FormChainPage(benchmark::State& state) {
    static const std::string path = bench_form_chain_doc();
    run_all(state, path, 1);
}
BENCHMARK(BM_FormChainPage)->Unit(benchmark::kMillisecond);

void BM_ManyDoPage(benchmark::State& state) {
    // The XObject dictionary is read once, not once for each Do.
    static const std::string path = bench_many_do_doc();
    run_all(state, path, 1);
}
BENCHMARK(BM_ManyDoPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
