// Where a document's bytes come from: a path in any of its spellings, or
// content in memory, which the document copies into an in-memory file of
// its own and closes when it goes. A path is never read as content, nor
// content as a path.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "lectern.hpp"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using lectern::document;

static_assert(!std::is_copy_constructible_v<document> && !std::is_copy_assignable_v<document>);
static_assert(std::is_nothrow_move_constructible_v<document> && std::is_nothrow_move_assignable_v<document>);
static_assert(std::is_constructible_v<document, const char*> && std::is_constructible_v<document, std::string> &&
              std::is_constructible_v<document, fs::path>);
static_assert(!std::is_convertible_v<const char*, document>, "opening a file is never implicit");
static_assert(!std::is_constructible_v<document, std::span<const std::byte>>);
template <typename T>
concept taken_as_content = requires(T t) { document::from_memory(t); };
static_assert(!taken_as_content<std::string> && !taken_as_content<const char*> && !taken_as_content<fs::path>);
static_assert(taken_as_content<std::vector<std::byte>> && taken_as_content<std::span<const std::byte>>);

fs::path sample() { return fs::path(LECTERN_SOURCE_DIR) / "samples" / "lectern-sample.pdf"; }

std::span<const std::byte> bytes_of(const std::string& s) { return std::as_bytes(std::span(s)); }

int open_fds() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(CppContent, EverySpellingOfAPathReadsTheFile) {
    const std::string expected = lectern_extract_all(sample().c_str());
    // A name beyond ASCII, as UTF-8 and as a char8_t path.
    const fs::path copy = lectern::test::temp_dir() / u8"caf\u00e9 \u00e9t\u00e9.pdf";
    fs::copy_file(sample(), copy, fs::copy_options::overwrite_existing);
    const std::string as_string = sample().string();
    for (const document& doc : {document{as_string.c_str()}, document{as_string}, document{sample()},
                                document{copy}, document{copy.u8string()}}) {
        EXPECT_EQ(doc.page_count(), 2);
        EXPECT_EQ(doc.text(), expected);
    }
}

TEST(CppContent, MemoryIsCopiedAndNamedBytes) {
    std::string bytes = lectern::test::slurp(sample());
    document doc = document::from_memory(bytes_of(bytes));
    // The caller's buffer may go at once: the document has its own copy.
    bytes.assign(bytes.size(), 'x');
    bytes.clear();
    const std::string expected = lectern_extract_all(sample().c_str());
    EXPECT_EQ(doc.page_count(), 2);
    EXPECT_EQ(doc.text(), expected);

    const std::vector<std::byte> raw(4, std::byte{'%'});
    try {
        document::from_memory(raw);
        FAIL() << "four bytes opened as a PDF";
    } catch (const lectern::error& e) {
        EXPECT_STREQ(e.what(), "no PDF objects found \xE2\x80\x94 not a PDF: <bytes>");
        EXPECT_EQ(e.kind(), lectern::error_kind::not_pdf);
        EXPECT_STREQ(e.function(), "lectern_page_count");
    }
}

TEST(CppContent, ContentThatLooksLikeAPathIsContent) {
    const std::string path = sample().string();
    try {
        document::from_memory(bytes_of(path));
        FAIL() << "a path given as content was opened";
    } catch (const lectern::error& e) {
        EXPECT_EQ(e.kind(), lectern::error_kind::not_pdf) << e.what();
    }
}

TEST(CppContent, InMemoryFilesAreClosedWithTheirDocuments) {
    const std::string bytes = lectern::test::slurp(sample());
    const std::string page2 = lectern_extract_page(sample().c_str(), 2);
    const int before = open_fds();
    {
        std::vector<document> docs;
        for (int i = 0; i < 20; ++i) docs.push_back(document::from_memory(bytes_of(bytes)));
        EXPECT_GE(open_fds(), before + 20);
        // Assigning over a document from memory closes its file; the one
        // moved keeps working, the one moved from is empty.
        docs[0] = std::move(docs[1]);
        docs[2] = document{sample()};
        EXPECT_EQ(open_fds(), before + 18);
        EXPECT_EQ(docs[0].page(2), page2);
        EXPECT_EQ(docs[1].page_count(), 0);
        EXPECT_TRUE(docs[1].pages().empty());
        for (int i = 0; i < 5; ++i)
            EXPECT_THROW(document::from_memory(std::span<const std::byte>{}), lectern::error);
    }
    EXPECT_EQ(open_fds(), before);
}

TEST(CppContent, EachCallReadsTheFileAgain) {
    const fs::path path = lectern::test::temp_dir() / "cpp-changes.pdf";
    const auto write = [&](std::vector<std::string> pages) {
        lectern::test::pdf_builder::simple_pages(pages).write(path);
    };
    write({"BT /F1 12 Tf 72 700 Td (before) Tj ET"});
    const document doc{path};
    write({"BT /F1 12 Tf 72 700 Td (after) Tj ET", "BT /F1 12 Tf 72 700 Td (more) Tj ET"});
    EXPECT_EQ(doc.text(), "after\fmore");
    EXPECT_EQ(doc.search("more").pages, std::vector<int>{2});
}

}  // namespace
