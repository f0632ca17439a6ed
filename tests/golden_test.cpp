// Golden output: the page count and the text (or the failure message) of
// every checked-in fixture, the sample, the large real-producer documents
// of ../shared/bench/large (or $LECTERN_BENCH_DIR/large) and the generated
// benchmark inputs, recorded in tests/golden/texts.txt as length and FNV-1a
// hash. A text of at most kFullTextBytes is also kept whole, in
// tests/golden/texts/NAME.txt, so that a failure shows what changed. Any
// change of output fails here; after a deliberate change, rerun with
// LECTERN_GOLDEN_WRITE=DIR to get the new table and texts in DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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

// Texts up to this size are kept whole beside the table.
constexpr std::size_t kFullTextBytes = 4096;

std::string text_line(std::string_view text) {
    return "bytes=" + std::to_string(text.size()) + " fnv=" + fnv1a(text);
}

// What the table holds for one name, and the text when there is one.
struct outcome {
    std::string line;
    std::optional<std::string> text;
};

// What the library says about a document: its page count and its text, or
// the failure message.
outcome doc_outcome(const std::string& path) {
    outcome o;
    std::string& line = o.line;
    line = "pages=" + std::to_string(lectern_page_count(path.c_str()));
    const char* text = lectern_extract_all(path.c_str());
    if (text) {
        line += " " + text_line(text);
        o.text = text;
    } else {
        // Messages name the file; the table must not depend on the checkout.
        std::string error = lectern_last_error();
        if (const auto at = error.find(path); at != std::string::npos) error.replace(at, path.size(), "FILE");
        line += " error=" + error;
    }
    lectern_cleanup();
    return o;
}

outcome content_outcome(const std::string& content) {
    text_page page;
    std::string text = page.run(content);
    return {text_line(text), std::move(text)};
}

fs::path golden_dir() { return fs::path(LECTERN_SOURCE_DIR) / "tests" / "golden"; }

// The file of name's whole text, below dir.
fs::path text_file(const fs::path& dir, const std::string& name) { return dir / "texts" / (name + ".txt"); }

bool kept_whole(const outcome& o) { return o.text && !o.text->empty() && o.text->size() <= kFullTextBytes; }

std::string read_bytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::map<std::string, std::string> read_table() {
    std::map<std::string, std::string> table;
    std::ifstream f(golden_dir() / "texts.txt");
    std::string line;
    while (std::getline(f, line)) {
        const auto tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos)
            table[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return table;
}

// The directory of the large documents, or "" when this checkout has none:
// $LECTERN_BENCH_DIR/large when that is set, else ../shared/bench/large
// beside the source tree (as tools/bench-floor.sh finds them).
fs::path large_dir() {
    const char* bench = std::getenv("LECTERN_BENCH_DIR");
    const fs::path d = bench ? fs::path(bench) / "large" : fs::path(LECTERN_SOURCE_DIR) / ".." / "shared" / "bench" / "large";
    return fs::is_directory(d) ? d : fs::path();
}

std::vector<fs::path> pdfs_in(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pdf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Compares name -> actual with the table, and the whole text where one is
// kept; with LECTERN_GOLDEN_WRITE=DIR set, also appends the actual lines to
// DIR/texts.txt and writes the texts to keep below DIR/texts/.
void check(const std::vector<std::pair<std::string, outcome>>& actual) {
    const auto table = read_table();
    if (const char* out = std::getenv("LECTERN_GOLDEN_WRITE")) {
        fs::create_directories(out);
        std::ofstream f(fs::path(out) / "texts.txt", std::ios::app);
        for (const auto& [name, o] : actual) {
            f << name << '\t' << o.line << '\n';
            if (kept_whole(o)) write_bytes(text_file(out, name), *o.text);
        }
    }
    for (const auto& [name, o] : actual) {
        const auto it = table.find(name);
        ASSERT_NE(it, table.end()) << name << " is not in tests/golden/texts.txt";
        const fs::path whole = text_file(golden_dir(), name);
        if (fs::exists(whole))
            EXPECT_EQ(read_bytes(whole), o.text.value_or(o.line)) << name;
        else if (kept_whole(o))
            ADD_FAILURE() << name << ": no tests/golden/texts/" << name << ".txt";
        EXPECT_EQ(it->second, o.line) << name;
    }
}

TEST(Golden, FixturesAndSample) {
    std::vector<std::pair<std::string, outcome>> actual;
    for (const fs::path& p : pdfs_in(fixtures_dir()))
        actual.emplace_back("fixtures/" + p.filename().string(), doc_outcome(p.string()));
    actual.emplace_back("samples/lectern-sample.pdf",
                        doc_outcome((fs::path(LECTERN_SOURCE_DIR) / "samples" / "lectern-sample.pdf").string()));
    check(actual);
}

TEST(Golden, LargeProducerDocuments) {
    const fs::path dir = large_dir();
    if (dir.empty()) GTEST_SKIP() << "no ../shared/bench/large in this checkout";
    std::vector<std::pair<std::string, outcome>> actual;
    for (const fs::path& p : pdfs_in(dir)) actual.emplace_back("large/" + p.filename().string(), doc_outcome(p.string()));
    EXPECT_EQ(actual.size(), 6u);
    check(actual);
}

TEST(Golden, BenchmarkDocuments) {
    check({
        {"bench/text", doc_outcome(bench_text_doc())},
        {"bench/tj", doc_outcome(bench_tj_doc())},
        {"bench/index", doc_outcome(bench_index_doc())},
        {"bench/form-chain", doc_outcome(bench_form_chain_doc())},
        {"bench/many-do", doc_outcome(bench_many_do_doc())},
    });
}

TEST(Golden, Failures) {
    const fs::path junk = temp_dir() / "golden-junk.pdf";
    std::ofstream(junk, std::ios::binary) << "%PDF-1.4\nnothing here\n";
    check({
        {"fail/missing", doc_outcome((temp_dir() / "golden-missing.pdf").string())},
        {"fail/junk", doc_outcome(junk.string())},
    });
}

TEST(Golden, BenchmarkContent) {
    check({
        {"interp/text", content_outcome(interp_text_content())},
        {"interp/arrays", content_outcome(interp_arrays_content())},
        {"interp/saves", content_outcome(interp_saves_content())},
        {"interp/dicts", content_outcome(interp_dicts_content())},
        {"interp/strings", content_outcome(interp_strings_content())},
        {"interp/image", content_outcome(interp_image_content())},
    });
}

}  // namespace
