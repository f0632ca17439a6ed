// Throughput by threads: lectern_extract_all over 64 documents shared out
// among 1, 2, 4 and 8 threads, in documents per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lectern.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;

constexpr int kDocs = 64;

// 64 documents of 40 Flate-compressed pages of prose, each with its own
// text so that no two files are alike.
const std::vector<std::string>& documents() {
    static const std::vector<std::string> docs = [] {
        std::vector<std::string> paths;
        for (int d = 0; d < kDocs; ++d) {
            constexpr int kPages = 40;
            pdf_builder b;
            std::string kids;
            for (int i = 0; i < kPages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
            b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
            b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                            " /Resources << /Font << /F1 3 0 R >> >> >>");
            b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
            for (int i = 0; i < kPages; ++i) {
                std::string s = "BT /F1 11 Tf 14 TL 72 740 Td\n";
                for (int line = 0; line < 40; ++line)
                    s += "(Document " + std::to_string(d) + " page " + std::to_string(i + 1) + " line " +
                         std::to_string(line) + ": a few words of prose to read) '\n";
                s += "ET\n";
                b.object(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(11 + 2 * i) +
                                         " 0 R >>");
                b.flate_stream(11 + 2 * i, "", s);
            }
            b.root(1);
            paths.push_back(b.write(lectern::test::temp_dir() / ("threads-" + std::to_string(d) + ".pdf")));
        }
        return paths;
    }();
    return docs;
}

void BM_ExtractAllThreads(benchmark::State& state) {
    const auto& docs = documents();
    const int threads = static_cast<int>(state.range(0));
    std::atomic<bool> failed{false};
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (int d; (d = next.fetch_add(1)) < kDocs;)
                    if (!lectern_extract_all(docs[static_cast<std::size_t>(d)].c_str())) failed = true;
                lectern_cleanup();
            });
        for (std::thread& th : pool) th.join();
    }
    if (failed) state.SkipWithError("an extraction failed");
    state.counters["docs/s"] =
        benchmark::Counter(static_cast<double>(kDocs), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExtractAllThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
