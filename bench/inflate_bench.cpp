// Throughput of our inflate against zlib's on the same 16 MB inputs, one
// text-like (content-stream words) and one binary-like (skewed bytes with
// repeats, like images and fonts), both compressed by zlib at level 6; and
// on 300 small text-like streams of 1 to 6 KB compressed one by one, where
// each stream's dynamic block header and tables weigh as much as its data.
// After the runs, the ratio ours / zlib of each pair is printed.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "filters/inflate.h"

namespace {

// The size of each large input before compression, 16 MiB.
constexpr std::size_t kSize = 16u << 20;

std::string text_like() {
    static const char* words[] = {"BT ", "ET\n", "/F1 ", "12 ", "Tf ", "0 ", "-14.4 ", "Td ",
                                  "(the) ", "(quick brown) ", "(fox) ", "Tj\n", "TJ\n", "[(A) 120 (B)] ",
                                  "q ", "Q\n", "1 0 0 1 72 720 cm ", "0.5 g ", "re f\n", "(jumps over) "};
    // A fixed seed gives the same text in every run, so results can be compared between runs.
    std::mt19937 rng(1);
    std::string s;
    s.reserve(kSize);
    while (s.size() < kSize) s += words[rng() % 20];
    // The last word may overshoot, so the text is cut to the exact size.
    s.resize(kSize);
    return s;
}

std::string binary_like() {
    std::mt19937 rng(2);
    std::string s;
    s.reserve(kSize);
    while (s.size() < kSize) {
        // The repeat reaches back 1 to 4000 bytes, so waiting for more than 4096 bytes keeps from
        // inside the string.
        if (s.size() > 4096 && rng() % 8 == 0) {  // a repeat from not far back
            const std::size_t len = 4 + rng() % 60;
            const std::size_t from = s.size() - 1 - rng() % 4000;
            // Copied byte by byte because the source may overlap what is being appended: with a
            // distance of 1 and a length of 10, the last byte is repeated ten times.
            for (std::size_t i = 0; i < len; ++i) s.push_back(s[from + i]);
        } else {
            const std::uint32_t r = rng();
            // The mean of two random bytes favours middle values, which leaves the Huffman codes
            // something to gain; evenly spread bytes would not.
            s.push_back(static_cast<char>(((r & 0xFF) + ((r >> 8) & 0xFF)) / 2));  // peaks at 128
        }
    }
    s.resize(kSize);
    return s;
}

struct input {
    std::string raw;
    std::vector<std::uint8_t> z;
};

// Makes the input of a kind (0 for text, anything else for binary) on first use. Both decoders
// then get the same bytes, and the references stay valid because a map does not move its elements
// when others are added.
const input& get_input(int kind) {
    static std::map<int, input> cache;
    auto it = cache.find(kind);
    if (it != cache.end()) return it->second;
    input in;
    in.raw = kind == 0 ? text_like() : binary_like();
    // n goes in as the room available, the worst case for this size, and comes back as the bytes
    // written; the second resize drops the rest.
    uLongf n = compressBound(in.raw.size());
    in.z.resize(n);
    compress2(in.z.data(), &n, reinterpret_cast<const Bytef*>(in.raw.data()), in.raw.size(), 6);
    in.z.resize(n);
    return cache.emplace(kind, std::move(in)).first->second;
}

// Inflates in into out, flagging the run as failed unless it gives in.raw.
void decode_checked(benchmark::State& state, const input& in, std::vector<std::uint8_t>& out) {
    std::int64_t produced = 0;
    const auto st = lectern::inflate_decode(in.z.data(), static_cast<std::int64_t>(in.z.size()), out.data(),
                                            static_cast<std::int64_t>(out.size()), &produced);
    // A run passes on a done status and a byte count equal to the raw size.
    if (st != lectern::inflate_status::done || produced != static_cast<std::int64_t>(in.raw.size()))
        state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
}

void BM_ours(benchmark::State& state, int kind) {
    const input& in = get_input(kind);
    // Allocated once, before timing, at exactly the decoded size, so neither decoder's time
    // includes getting its output buffer.
    std::vector<std::uint8_t> out(in.raw.size());
    for (auto _ : state) decode_checked(state, in, out);
    // Throughput counts decoded bytes, not compressed ones.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.raw.size()));
    state.counters["compressed_MB"] = static_cast<double>(in.z.size()) / 1e6;
}

void BM_zlib(benchmark::State& state, int kind) {
    const input& in = get_input(kind);
    std::vector<std::uint8_t> out(in.raw.size());
    for (auto _ : state) {
        // uncompress overwrites n with the size it produced, so the capacity has to be set again
        // before each call.
        uLongf n = out.size();
        if (uncompress(out.data(), &n, in.z.data(), in.z.size()) != Z_OK) state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.raw.size()));
    state.counters["compressed_MB"] = static_cast<double>(in.z.size()) / 1e6;
}

struct small_inputs {
    std::vector<input> streams;
    // The sum of the raw sizes, which is what one pass over all streams decodes.
    std::size_t raw_bytes = 0;
};

const small_inputs& get_small_inputs() {
    static const small_inputs all = [] {
        small_inputs s;
        const std::string text = text_like();
        std::mt19937 rng(3);
        for (int k = 0; k < 300; ++k) {
            input in;
            // From 1024 to 6143 bytes, so every stream fits the 8192-byte output buffers of the
            // small benchmarks.
            const std::size_t n = 1024 + rng() % 5120;
            // The start is below text.size() - n, so the piece is always a full n bytes.
            in.raw = text.substr(rng() % (text.size() - n), n);
            uLongf zn = compressBound(in.raw.size());
            in.z.resize(zn);
            compress2(in.z.data(), &zn, reinterpret_cast<const Bytef*>(in.raw.data()), in.raw.size(), 6);
            in.z.resize(zn);
            s.raw_bytes += n;
            s.streams.push_back(std::move(in));
        }
        return s;
    }();
    return all;
}

void BM_ours_small(benchmark::State& state) {
    const small_inputs& all = get_small_inputs();
    std::vector<std::uint8_t> out(8192);
    for (auto _ : state) {
        // One iteration decodes all 300 streams, so the time reported is for the whole set and not
        // for one stream.
        for (const input& in : all.streams) decode_checked(state, in, out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * all.raw_bytes));
}

void BM_zlib_small(benchmark::State& state) {
    const small_inputs& all = get_small_inputs();
    std::vector<std::uint8_t> out(8192);
    for (auto _ : state) {
        for (const input& in : all.streams) {
            uLongf n = out.size();
            if (uncompress(out.data(), &n, in.z.data(), in.z.size()) != Z_OK) state.SkipWithError("zlib failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * all.raw_bytes));
}

// The capture name makes this "BM_ours/text". main finds the pairs by these names, so a renamed
// benchmark drops out of the ratios.
BENCHMARK_CAPTURE(BM_ours, text, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_zlib, text, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ours, binary, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_zlib, binary, 1)->Unit(benchmark::kMillisecond);
// Name gives the small runs the same "BM_ours/kind" form. Both of a pair must also keep the same
// time unit, as the stored times are in it.
BENCHMARK(BM_ours_small)->Name("BM_ours/small")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_zlib_small)->Name("BM_zlib/small")->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so that main can print the ratios.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* kind : {"text", "binary", "small"}) {
        const auto ours = reporter.times.find(std::string("BM_ours/") + kind);
        const auto zlib = reporter.times.find(std::string("BM_zlib/") + kind);
        // Either side may be absent, for example when a filter on the command line left it out or
        // its run failed.
        if (ours == reporter.times.end() || zlib == reporter.times.end()) continue;
        // Throughput is the inverse of time, so the times are divided the other way round: 20 ms
        // for ours and 30 ms for zlib print 1.50, and above 1 ours is faster.
        std::printf("%s-like data: ours / zlib throughput = %.2f\n",
                    kind, zlib->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
