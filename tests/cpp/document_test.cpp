// Every member of lectern::document against the C functions on the same
// file: the page count, the whole text, each page (and the pages just
// outside), the page range, searches and the file written, for every
// checked-in fixture, the sample and a few built documents, each opened by
// path and from memory. A file the C functions refuse must throw their
// message from the constructor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "c_oracle.h"
#include "lectern.hpp"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using lectern::test::outcome;

struct source {
    const char* name;
    bool memory;
};

struct file_case {
    std::string name;
    std::string path;
};

std::string bt(const std::string& text) { return "BT /F1 12 Tf 72 700 Td (" + text + ") Tj ET"; }

std::vector<file_case> files() {
    std::vector<file_case> all;
    for (const auto& entry : fs::directory_iterator(lectern::test::fixtures_dir()))
        if (entry.path().extension() == ".pdf") all.push_back({entry.path().stem().string(), entry.path().string()});
    std::sort(all.begin(), all.end(), [](const file_case& a, const file_case& b) { return a.name < b.name; });
    all.push_back({"sample", (fs::path(LECTERN_SOURCE_DIR) / "samples" / "lectern-sample.pdf").string()});
    using lectern::test::pdf_builder;
    using lectern::test::temp_file;
    // Pages without text before, between and after text: the joins.
    all.push_back({"blank_pages", temp_file("cpp-blank.pdf", pdf_builder::simple_pages(
                                                                 {"", bt("two"), "", bt("Four"), ""})
                                                                 .build())});
    all.push_back({"no_page_tree", temp_file("cpp-no-tree.pdf", pdf_builder()
                                                                    .object(1, "<< /Type /Catalog >>")
                                                                    .root(1)
                                                                    .build())});
    all.push_back({"not_pdf", temp_file("cpp-not-pdf.pdf", "plain text\n")});
    return all;
}

void PrintTo(const source& s, std::ostream* os) { *os << s.name; }
void PrintTo(const file_case& f, std::ostream* os) { *os << f.name; }

const source kSources[] = {{"path", false}, {"memory", true}};

const char* const kTerms[] = {"e", "the", "FOUR", "form feed", "page", "", " ", "zzzz"};

class CppDocument : public ::testing::TestWithParam<std::tuple<file_case, source>> {};

lectern::document open(const source& s, const std::string& path) {
    if (!s.memory) return lectern::document{path};
    const std::string bytes = lectern::test::slurp(path);
    return lectern::document::from_memory(std::as_bytes(std::span(bytes)));
}

TEST_P(CppDocument, MembersGiveWhatTheCFunctionsGive) {
    const auto& [file, src] = GetParam();
    const std::string& path = file.path;
    const auto shown = [&](outcome o) {
        if (!o.ok && src.memory) o.value = lectern::test::as_bytes_name(o.value, path);
        return o;
    };

    std::optional<lectern::document> doc;
    const outcome count = lectern::test::cpp([&] {
        doc.emplace(open(src, path));
        return std::to_string(doc->page_count());
    });
    ASSERT_EQ(count, shown(lectern::test::c_page_count(path)));
    if (!doc) return;
    const int n = doc->page_count();

    EXPECT_EQ(lectern::test::cpp([&] { return doc->text(); }), shown(lectern::test::c_extract_all(path)));
    for (int p = 0; p <= n + 1; ++p)
        EXPECT_EQ(lectern::test::cpp([&] { return doc->page(p); }), shown(lectern::test::c_extract_page(path, p)))
            << "page " << p;

    std::vector<std::string> ranged;
    for (const std::string& page : doc->pages()) ranged.push_back(page);
    ASSERT_EQ(ranged.size(), static_cast<std::size_t>(n));
    for (int p = 1; p <= n; ++p)
        EXPECT_EQ((outcome{true, ranged[p - 1]}), lectern::test::c_extract_page(path, p)) << "page " << p;

    for (const char* term : kTerms)
        EXPECT_EQ(lectern::test::cpp([&] { return lectern::test::json_of(doc->search(term)); }),
                  lectern::test::c_search(path, term))
            << "term '" << term << "'";

    const fs::path dir = lectern::test::temp_dir();
    const std::string by_c = (dir / ("c-" + file.name + ".txt")).string();
    const std::string by_member = (dir / ("member-" + file.name + "-" + src.name + ".txt")).string();
    ASSERT_EQ(lectern_to_file(path.c_str(), by_c.c_str()), 1) << lectern_last_error();
    doc->to_file(by_member);
    EXPECT_EQ(lectern::test::slurp(by_member), lectern::test::slurp(by_c));
    if (!src.memory) {
        const std::string by_free = (dir / ("free-" + file.name + ".txt")).string();
        lectern::to_file(path, by_free);
        EXPECT_EQ(lectern::test::slurp(by_free), lectern::test::slurp(by_c));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CppDocument, ::testing::Combine(::testing::ValuesIn(files()), ::testing::ValuesIn(kSources)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
