// Loading whole documents: the header scan, extents and pruning, the final
// index and the page tree walk, on large synthetic files.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/document.h"
#include "load/load.h"
#include "pdf_builder.h"

namespace {

using lectern::test::temp_file;

constexpr std::size_t kTenMegabytes = 10u << 20;

// 500,000 small direct objects, about 10 MB.
std::string tiny_objects() {
    std::string f = "%PDF-1.4\n";
    for (int n = 1; n <= 500000; ++n) f += std::to_string(n) + " 0 obj[]endobj\n";
    if (f.size() < kTenMegabytes) f.resize(kTenMegabytes, ' ');
    return f;
}

// Stream headers whose data never ends: each stream runs to the end of the
// file and covers every later header, the worst case for pruning.
std::string fake_stream_headers() {
    std::string f = "%PDF-1.4\n";
    for (int n = 1; f.size() < kTenMegabytes; ++n)
        f += std::to_string(n % 8000000 + 1) + " 0 obj << /Length 99999999 >>stream\n";
    return f;
}

// Object headers whose dictionaries or strings never close: every
// dictionary walk would otherwise run to the end of the file.
std::string repeated(const std::string& unit, const std::string& tail = "") {
    std::string f = "%PDF-1.4\n";
    while (f.size() < kTenMegabytes) f += unit;
    return f + tail;
}

// A 1,000-page document: catalog, one Pages node per 50 pages, contents.
std::string thousand_pages() {
    lectern::test::pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string top;
    for (int g = 0; g < 20; ++g) {
        const int node = 10 + g;
        top += std::to_string(node) + " 0 R ";
        std::string kids;
        for (int k = 0; k < 50; ++k) {
            const int page = 1000 + 2 * (g * 50 + k);
            kids += std::to_string(page) + " 0 R ";
            b.object(page, "<< /Type /Page /Parent " + std::to_string(node) +
                               " 0 R /Contents " + std::to_string(page + 1) + " 0 R >>");
            b.stream(page + 1, "", "BT /F1 12 Tf 72 720 Td (page " + std::to_string(page) + ") Tj ET");
        }
        b.object(node, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] >>");
    }
    b.object(2, "<< /Type /Pages /Kids [" + top + "] /Count 1000 >>");
    b.root(1);
    return b.build();
}

void load(benchmark::State& state, const std::string& path, std::int64_t bytes) {
    for (auto _ : state) {
        lectern::document doc;
        const int rc = lectern::doc_load(path.c_str(), &doc);
        benchmark::DoNotOptimize(rc);
        state.counters["objects"] = doc.objs.count;
        state.counters["pages"] = doc.pages.count;
        lectern::doc_free(&doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_LoadTinyObjects(benchmark::State& state) {
    static const std::string bytes = tiny_objects();
    static const std::string path = temp_file("bench-tiny.pdf", bytes);
    load(state, path, static_cast<std::int64_t>(bytes.size()));
}

void BM_LoadFakeStreamHeaders(benchmark::State& state) {
    static const std::string bytes = fake_stream_headers();
    static const std::string path = temp_file("bench-streams.pdf", bytes);
    load(state, path, static_cast<std::int64_t>(bytes.size()));
}

void BM_LoadThousandPages(benchmark::State& state) {
    static const std::string bytes = thousand_pages();
    static const std::string path = temp_file("bench-pages.pdf", bytes);
    load(state, path, static_cast<std::int64_t>(bytes.size()));
}

void BM_LoadUnclosedDictionaries(benchmark::State& state) {
    static const std::string bytes = repeated("1 0 obj <<\n");
    static const std::string path = temp_file("bench-dicts.pdf", bytes);
    load(state, path, static_cast<std::int64_t>(bytes.size()));
}

void BM_LoadUnclosedStrings(benchmark::State& state) {
    static const std::string bytes = repeated("1 0 obj <(\n");
    static const std::string path = temp_file("bench-strings.pdf", bytes);
    load(state, path, static_cast<std::int64_t>(bytes.size()));
}

// Headers whose bodies are a single '<': each dictionary walk runs on into
// the next header and all end at one object stream's keyword, so a million
// stream entries share the dictionary of a container of 1,000 members.
std::string shared_container() {
    std::string header, members;
    for (int k = 0; k < 1000; ++k) {
        header += std::to_string(100 + k) + " " + std::to_string(members.size()) + " ";
        members += "(m" + std::to_string(k) + ")";
    }
    const std::string data = header + members;
    return repeated("1 0 obj <\n", "<< /Type /ObjStm /N 1000 /First " + std::to_string(header.size()) +
                                        " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                                        "\nendstream\nendobj\n");
}

void BM_LoadSharedStreamKeyword(benchmark::State& state) {
    static const std::string bytes = shared_container();
    static const std::string path = temp_file("bench-shared.pdf", bytes);
    load(state, path, static_cast<std::int64_t>(bytes.size()));
}

// 200,000 headers each opening a string inside a dictionary, all closed by
// one run of ')' at the end: every string nests all later ones.
std::string far_closing_strings() {
    constexpr int n = 200000;
    std::string f;
    for (int k = 1; k < n; ++k) f += std::to_string(k) + " 0 obj <</A(";
    return f + std::string(n, ')') + "/Type/Page>> endobj";
}

void BM_LoadFarClosingStrings(benchmark::State& state) {
    static const std::string bytes = far_closing_strings();
    static const std::string path = temp_file("bench-far-strings.pdf", bytes);
    load(state, path, static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_LoadFarClosingStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSharedStreamKeyword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUnclosedDictionaries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUnclosedStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTinyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFakeStreamHeaders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThousandPages)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
