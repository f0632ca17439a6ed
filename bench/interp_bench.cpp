// Interpreter throughput on ordinary text content and on hostile repetitions
// (a million arrays, q operators, dictionaries). Reports bytes per second and
// the peak resident size, which must stay near the content's own size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "page/interp.h"
#include "text_page.h"

namespace {

using lectern::test::text_page;

std::string repeat(const std::string& piece, int times) {
    std::string s;
    s.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int k = 0; k < times; ++k) s += piece;
    return s;
}

double peak_rss_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void run_content(benchmark::State& state, const std::string& content) {
    for (auto _ : state) {
        text_page page;
        page.run(content);
        benchmark::DoNotOptimize(page.ctx->out.len);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(content.size()));
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}

void BM_TextPage(benchmark::State& state) {
    run_content(state, repeat("BT /F1 10 Tf 72 700 Td (Hello world, a line of text) Tj "
                              "0 -12 Td [(Kerned) -250 (words) 120 (here)] TJ ET\n",
                              20000));
}

void BM_MillionArrays(benchmark::State& state) {
    run_content(state, "BT /F1 10 Tf " + repeat("[(a)-300(b)]TJ\n", 1000000) + "ET");
}

void BM_MillionSaves(benchmark::State& state) {
    run_content(state, repeat("q ", 1000000) + repeat("Q ", 1000000));
}

void BM_MillionDictionaries(benchmark::State& state) {
    run_content(state, repeat("/P <</MCID 1 /ActualText (x)>> BDC EMC\n", 1000000));
}

void BM_MillionStrings(benchmark::State& state) {
    run_content(state, repeat("(abc) ", 1000000) + "Tj");
}

void BM_ImageWithoutEnd(benchmark::State& state) {
    run_content(state, "BI /W 9 ID " + std::string(64 << 20, 'E'));
}

BENCHMARK(BM_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionSaves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionDictionaries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageWithoutEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
