// A document read page by page (lectern_page_count, then lectern_extract_page
// for every page) against one lectern_extract_all of the same file, each from
// a fresh start (lectern_cleanup first). The counter `ratio` is the page loop's
// time over the whole-document call's, both measured in the same iterations;
// with the document kept between calls it should stay within 2.
//
// Files: a generated 1,000-page document, the real-producer fixtures of
// tests/fixtures and the large real-producer documents of ../shared/bench/large
// when that folder is there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_docs.h"
#include "lectern.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// 1,000 Flate-compressed pages of 40 lines of prose each.
std::string generated_document() {
    return lectern::test::make_bench_doc("page-loop-1000.pdf", 1000,
                                         [](int i) { return lectern::test::bench_prose_page("", i, 40); });
}

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

void page_loop(benchmark::State& state, const std::string& path) {
    double whole = 0, loop = 0;
    for (auto _ : state) {
        lectern_cleanup();
        auto t0 = clock_type::now();
        benchmark::DoNotOptimize(lectern_extract_all(path.c_str()));
        whole += seconds_since(t0);

        lectern_cleanup();
        t0 = clock_type::now();
        const int n = lectern_page_count(path.c_str());
        if (n < 0) {
            state.SkipWithError(lectern_last_error());
            return;
        }
        for (int p = 1; p <= n; ++p) benchmark::DoNotOptimize(lectern_extract_page(path.c_str(), p));
        loop += seconds_since(t0);
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["whole_ms"] = 1e3 * whole / iters;
    state.counters["loop_ms"] = 1e3 * loop / iters;
    state.counters["ratio"] = whole > 0 ? loop / whole : 0;
}

std::vector<std::string> real_producer_files() {
    std::vector<std::string> files;
    const fs::path source(LECTERN_SOURCE_DIR);
    for (const fs::path& dir : {source / "tests" / "fixtures", source / ".." / "shared" / "bench" / "large"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".pdf") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string generated = generated_document();
    benchmark::RegisterBenchmark("generated-1000-pages", page_loop, generated)->Unit(benchmark::kMillisecond);
    for (const std::string& f : real_producer_files()) {
        // Fixtures that do not load (the encrypted ones) have no page loop.
        lectern_cleanup();
        if (lectern_page_count(f.c_str()) < 1) continue;
        benchmark::RegisterBenchmark(fs::path(f).filename().string().c_str(), page_loop, f)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
