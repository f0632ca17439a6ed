// Throughput by threads: lectern_extract_all over 64 documents shared out
// among 1, 2, 4 and 8 threads, in documents per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench_docs.h"
#include "lectern.h"

namespace {

constexpr int kDocs = 64;

// 64 documents of 40 Flate-compressed pages of prose, each with its own
// text so that no two files are alike.
const std::vector<std::string>& documents() {
    // Built on the first call only, so the runs for the other thread counts reuse the same paths.
    static const std::vector<std::string> docs = [] {
        std::vector<std::string> paths;
        for (int d = 0; d < kDocs; ++d) {
            const std::string tag = "Document " + std::to_string(d) + " ";
            paths.push_back(lectern::test::make_bench_doc("threads-" + std::to_string(d) + ".pdf", 40,
                                                          [&](int i) { return lectern::test::bench_prose_page(tag, i, 40); }));
        }
        return paths;
    }();
    return docs;
}

void BM_ExtractAllThreads(benchmark::State& state) {
    const auto& docs = documents();
    const int threads = static_cast<int>(state.range(0));
    // Declared outside the loop so that a failure in any iteration is kept; atomic because several
    // workers may set it at once.
    std::atomic<bool> failed{false};
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                // fetch_add gives each index to one thread, so faster threads take more documents.
                // Each thread stops on its first index past the end: with 8 threads, next finishes
                // at 72.
                for (int d; (d = next.fetch_add(1)) < kDocs;)
                    if (!lectern_extract_all(docs[static_cast<std::size_t>(d)].c_str())) failed = true;
                lectern_cleanup();
            });
        for (std::thread& th : pool) th.join();
    }
    if (failed) state.SkipWithError("an extraction failed");
    // The rate multiplies 64 by the iteration count before dividing by time: 10 iterations in 2 s
    // give 320.
    state.counters["docs/s"] =
        benchmark::Counter(static_cast<double>(kDocs), benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is needed because the main thread mostly waits in join, using little CPU time.
BENCHMARK(BM_ExtractAllThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
