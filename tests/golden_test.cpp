// Golden output: the page count and the text (or the failure message) of
// every checked-in fixture, the sample, the large real-producer documents
// of ../shared/bench/large and the generated benchmark inputs, recorded in
// tests/golden/texts.txt as length and FNV-1a hash. Any change of output
// fails here; after a deliberate change, rerun with
// LECTERN_GOLDEN_WRITE=FILE to get the new table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_docs.h"
#include "lectern.h"
#include "test_files.h"
#include "text_page.h"

namespace {

namespace fs = std::filesystem;
using namespace lectern::test;

std::string fnv1a(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string text_line(std::string_view text) {
    return "bytes=" + std::to_string(text.size()) + " fnv=" + fnv1a(text);
}

// What the library says about a document: its page count and its text, or
// the failure message.
std::string doc_line(const std::string& path) {
    std::string line = "pages=" + std::to_string(lectern_page_count(path.c_str()));
    const char* text = lectern_extract_all(path.c_str());
    if (text) {
        line += " " + text_line(text);
    } else {
        // Messages name the file; the table must not depend on the checkout.
        std::string error = lectern_last_error();
        if (const auto at = error.find(path); at != std::string::npos) error.replace(at, path.size(), "FILE");
        line += " error=" + error;
    }
    lectern_cleanup();
    return line;
}

std::string content_line(const std::string& content) {
    text_page page;
    return text_line(page.run(content));
}

std::map<std::string, std::string> read_table() {
    std::map<std::string, std::string> table;
    std::ifstream f(fs::path(LECTERN_SOURCE_DIR) / "tests" / "golden" / "texts.txt");
    std::string line;
    while (std::getline(f, line)) {
        const auto tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos)
            table[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return table;
}

// The directory of the large documents, or "" when this checkout has none.
fs::path large_dir() {
    for (const fs::path& d : {fs::path(LECTERN_SOURCE_DIR) / ".." / "shared" / "bench" / "large",
                              fs::path("/work/shared/bench/large")})
        if (fs::is_directory(d)) return d;
    return {};
}

std::vector<fs::path> pdfs_in(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pdf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Compares name -> actual with the table; with LECTERN_GOLDEN_WRITE set,
// also appends the actual lines to that file.
void check(const std::vector<std::pair<std::string, std::string>>& actual) {
    const auto table = read_table();
    if (const char* out = std::getenv("LECTERN_GOLDEN_WRITE")) {
        std::ofstream f(out, std::ios::app);
        for (const auto& [name, line] : actual) f << name << '\t' << line << '\n';
    }
    for (const auto& [name, line] : actual) {
        const auto it = table.find(name);
        ASSERT_NE(it, table.end()) << name << " is not in tests/golden/texts.txt";
        EXPECT_EQ(it->second, line) << name;
    }
}

TEST(Golden, FixturesAndSample) {
    std::vector<std::pair<std::string, std::string>> actual;
    for (const fs::path& p : pdfs_in(fixtures_dir()))
        actual.emplace_back("fixtures/" + p.filename().string(), doc_line(p.string()));
    actual.emplace_back("samples/lectern-sample.pdf",
                        doc_line((fs::path(LECTERN_SOURCE_DIR) / "samples" / "lectern-sample.pdf").string()));
    check(actual);
}

TEST(Golden, LargeProducerDocuments) {
    const fs::path dir = large_dir();
    if (dir.empty()) GTEST_SKIP() << "no ../shared/bench/large in this checkout";
    std::vector<std::pair<std::string, std::string>> actual;
    for (const fs::path& p : pdfs_in(dir)) actual.emplace_back("large/" + p.filename().string(), doc_line(p.string()));
    EXPECT_EQ(actual.size(), 6u);
    check(actual);
}

TEST(Golden, BenchmarkDocuments) {
    check({
        {"bench/text", doc_line(bench_text_doc())},
        {"bench/tj", doc_line(bench_tj_doc())},
        {"bench/index", doc_line(bench_index_doc())},
        {"bench/form-chain", doc_line(bench_form_chain_doc())},
        {"bench/many-do", doc_line(bench_many_do_doc())},
    });
}

TEST(Golden, Failures) {
    const fs::path junk = temp_dir() / "golden-junk.pdf";
    std::ofstream(junk, std::ios::binary) << "%PDF-1.4\nnothing here\n";
    check({
        {"fail/missing", doc_line((temp_dir() / "golden-missing.pdf").string())},
        {"fail/junk", doc_line(junk.string())},
    });
}

TEST(Golden, BenchmarkContent) {
    check({
        {"interp/text", content_line(interp_text_content())},
        {"interp/arrays", content_line(interp_arrays_content())},
        {"interp/saves", content_line(interp_saves_content())},
        {"interp/dicts", content_line(interp_dicts_content())},
        {"interp/strings", content_line(interp_strings_content())},
        {"interp/image", content_line(interp_image_content())},
    });
}

}  // namespace
