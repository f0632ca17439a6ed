// Interpreter throughput on ordinary text content and on hostile repetitions
// (a million arrays, q operators, dictionaries). Reports bytes per second and
// the peak resident size, which must stay near the content's own size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "page/interp.h"
#include "bench_docs.h"
#include "text_page.h"

namespace {

using namespace lectern::test;

// Linux gives ru_maxrss in KiB, hence the division by 1024. It is the highest value since the
// process started and never falls, so a benchmark reports at least the peak of those run before
// it; to see one alone, select it with a filter.
double peak_rss_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void run_content(benchmark::State& state, const std::string& content) {
    for (auto _ : state) {
        // A new page for each iteration, so no output or graphics state carries over from the
        // last.
        text_page page;
        page.run(content);
        benchmark::DoNotOptimize(page.ctx->out.len);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(content.size()));
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// The content is generated while the argument is evaluated, so its cost falls outside the timed
// loop, though its memory counts towards the peak.
void BM_TextPage(benchmark::State& state) { run_content(state, interp_text_content()); }

void BM_MillionArrays(benchmark::State& state) { run_content(state, interp_arrays_content()); }

void BM_MillionSaves(benchmark::State& state) { run_content(state, interp_saves_content()); }

void BM_MillionDictionaries(benchmark::State& state) { run_content(state, interp_dicts_content()); }

void BM_MillionStrings(benchmark::State& state) { run_content(state, interp_strings_content()); }

void BM_ImageWithoutEnd(benchmark::State& state) { run_content(state, interp_image_content()); }

// Benchmarks run in the order registered, so the ordinary page comes first and its peak is not
// raised by the hostile ones.
BENCHMARK(BM_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionSaves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionDictionaries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageWithoutEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
