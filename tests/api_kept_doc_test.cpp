// The document a thread keeps between calls: any sequence of calls gives
// exactly the results and messages it gives when every call loads afresh,
// also while the file is rewritten (same size, another size, removed, empty,
// a directory) and when another path holds the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "api/thread_state.h"
#include "api_calls.h"
#include "lectern.h"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using lectern::test::api_call;
using lectern::test::api_op;
using lectern::test::pdf_builder;

const std::string kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

// Pages each showing one of the texts.
std::string pages_of(const std::vector<std::string>& texts) {
    std::vector<std::string> contents;
    for (const std::string& t : texts) contents.push_back("BT /F1 12 Tf 72 700 Td (" + t + ") Tj ET");
    return pdf_builder::simple_pages(contents).build();
}

// What the file under edit is turned into; the first is how it starts.
std::vector<std::string> edits() {
    return {
        pages_of({"alpha one", "beta two", "gamma three"}),
        pages_of({"alpha one", "beta twx", "gamma three"}),  // same size
        pages_of({"alpha"}),
        pdf_builder().object(1, kCatalog).object(2, "<< /Type /Pages /Kids [7 0 R] >>").root(1).build(),
        "",          // empty
        "<removed>",
        "<directory>",
    };
}

void put_edit(const fs::path& path, const std::string& bytes) {
    fs::remove_all(path);
    if (bytes == "<directory>")
        fs::create_directory(path);
    else if (bytes != "<removed>")
        lectern::test::temp_file(path.filename().string(), bytes);
}

struct scene {
    fs::path edited;
    std::vector<std::string> paths;
};

scene make_scene() {
    const fs::path dir = lectern::test::temp_dir();
    const fs::path fixtures = lectern::test::fixtures_dir();
    const std::string no_pages =
        pdf_builder().object(1, kCatalog).object(2, "<< /Type /Pages /Kids [] >>").root(1).build();
    scene s;
    s.edited = dir / "kept-edited.pdf";
    s.paths = {
        s.edited.string(),
        lectern::test::temp_file("kept-copy.pdf", edits()[0]),  // the start's bytes at another path
        lectern::test::temp_file("kept-no-pages.pdf", no_pages),
        lectern::test::temp_file("kept-no-pages-2.pdf", no_pages),
        (fixtures / "cairo-type0-objstm.pdf").string(),
        (fixtures / "fonts_reportlab.pdf").string(),
        (fixtures / "reportlab-std14-aes256.pdf").string(),
        (dir / "kept-missing.pdf").string(),
    };
    return s;
}

// A random sequence of calls and edits, run from the same start.
std::vector<std::string> run(const scene& s, std::uint32_t seed, bool fresh_each_call) {
    const std::vector<std::string> versions = edits();
    put_edit(s.edited, versions[0]);
    lectern_cleanup();
    std::mt19937 rng(seed);
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::string out = (lectern::test::temp_dir() / "kept-out.txt").string();
    const char* terms[] = {"beta", "twx", "Helvetica", "", "a"};
    std::vector<std::string> seen;
    for (int step = 0; step < 300; ++step) {
        if (pick(6) == 0) {
            const std::size_t v = pick(versions.size());
            put_edit(s.edited, versions[v]);
            seen.push_back("edit " + std::to_string(v));
            continue;
        }
        api_call c;
        c.op = static_cast<api_op>(pick(8));
        // The edited file half the time, so that runs of calls on it are common.
        c.path = pick(2) == 0 ? s.paths[0] : s.paths[pick(s.paths.size())];
        c.page = static_cast<int>(pick(5));
        c.term = terms[pick(std::size(terms))];
        c.out = out;
        if (lectern::thread_held* h = lectern::this_thread_state().held; fresh_each_call && h)
            lectern::release_kept_doc(&h->kept);
        seen.push_back(lectern::test::perform(c));
    }
    lectern_cleanup();
    return seen;
}

TEST(ApiKeptDoc, EverySequenceGivesTheFreshResults) {
    const scene s = make_scene();
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const std::vector<std::string> fresh = run(s, seed, true);
        const std::vector<std::string> kept = run(s, seed, false);
        ASSERT_EQ(kept.size(), fresh.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(kept[i], fresh[i]) << "seed " << seed << " step " << i;
    }
}

TEST(ApiKeptDoc, TextOutlivesCallsThatExtractNothing) {
    // The kept document and the returned text are separate: a text stays
    // valid across a failing extraction, a search, a page count and a load
    // of another file, and goes with the next successful extraction.
    const std::string a = lectern::test::temp_file("kept-life-a.pdf", edits()[0]);
    const std::string b = lectern::test::temp_file("kept-life-b.pdf", edits()[2]);
    const char* text = lectern_extract_page(a.c_str(), 2);
    ASSERT_NE(text, nullptr);
    const std::string want = text;
    EXPECT_EQ(lectern_extract_page(a.c_str(), 9), nullptr);
    EXPECT_NE(std::string(lectern_search(a.c_str(), "alpha")).find("true"), std::string::npos);
    EXPECT_EQ(lectern_page_count(b.c_str()), 1);
    EXPECT_EQ(lectern_extract_all((lectern::test::temp_dir() / "kept-none.pdf").c_str()), nullptr);
    EXPECT_EQ(std::string(text), want);
    lectern_cleanup();
}

}  // namespace
