// What lectern.hpp costs over the C calls it makes: a document opened and
// read whole (document{path}.text() against lectern_page_count and
// lectern_extract_all), and page by page (the range doc.pages() against
// lectern_extract_page for each page), each from a fresh start
// (lectern_cleanup first). The counters `text_ratio` and `pages_ratio` are
// the C++ times over the C times, measured in the same iterations; the
// copies into std::string should keep them near 1.
//
// Files: the real-producer fixtures of tests/fixtures, the large documents
// of ../shared/bench/large when that folder is there, and any PDF files
// named on the command line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lectern.h"
#include "lectern.hpp"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

template <typename F>
double timed(F&& f) {
    lectern_cleanup();
    const auto t0 = clock_type::now();
    f();
    return seconds_since(t0);
}

void face(benchmark::State& state, const std::string& path) {
    const char* p = path.c_str();
    double c_text = 0, cpp_text = 0, c_pages = 0, cpp_pages = 0;
    std::size_t bytes = 0;
    // Each pair runs in both orders, half the iterations each: what one call
    // leaves behind (freed blocks, warm caches) helps whichever comes next.
    bool cpp_first = false;
    const auto pair = [&](double& c, double& cpp, auto&& c_call, auto&& cpp_call) {
        if (cpp_first) cpp += timed(cpp_call);
        c += timed(c_call);
        if (!cpp_first) cpp += timed(cpp_call);
    };
    for (auto _ : state) {
        pair(
            c_text, cpp_text,
            [&] {
                benchmark::DoNotOptimize(lectern_page_count(p));
                bytes += std::strlen(lectern_extract_all(p));
            },
            [&] { bytes += lectern::document{path}.text().size(); });
        pair(
            c_pages, cpp_pages,
            [&] {
                const int n = lectern_page_count(p);
                for (int k = 1; k <= n; ++k) bytes += std::strlen(lectern_extract_page(p, k));
            },
            [&] {
                const lectern::document doc{path};
                for (const std::string& page : doc.pages()) bytes += page.size();
            });
        cpp_first = !cpp_first;
    }
    benchmark::DoNotOptimize(bytes);
    const double iters = static_cast<double>(state.iterations());
    state.counters["c_text_ms"] = 1e3 * c_text / iters;
    state.counters["cpp_text_ms"] = 1e3 * cpp_text / iters;
    state.counters["text_ratio"] = c_text > 0 ? cpp_text / c_text : 0;
    state.counters["pages_ratio"] = c_pages > 0 ? cpp_pages / c_pages : 0;
}

std::vector<std::string> files(int argc, char** argv) {
    std::vector<std::string> found;
    const fs::path source(LECTERN_SOURCE_DIR);
    for (const fs::path& dir : {source / "tests" / "fixtures", source / ".." / "shared" / "bench" / "large"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".pdf") found.push_back(e.path().string());
    }
    std::sort(found.begin(), found.end());
    for (int i = 1; i < argc; ++i) found.push_back(argv[i]);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const std::string& f : files(argc, argv)) {
        // Files that do not load (the encrypted fixtures) are left out.
        lectern_cleanup();
        if (lectern_page_count(f.c_str()) < 1) continue;
        benchmark::RegisterBenchmark(fs::path(f).filename().string().c_str(), face, f)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
