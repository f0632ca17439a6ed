// The term search end to end: normalisation of term and page text, the
// answer's format, its length and every message it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lectern.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_dir;

// Pages without fonts: each shows its content's strings byte for byte.
std::string pages_file(const std::string& name, const std::vector<std::string>& contents) {
    pdf_builder b;
    std::string kids;
    // Page i is object 10 + 2i and its content stream the next number, so the third page is object
    // 14 with stream 15. The catalog and the page tree keep 1 and 2.
    for (std::size_t i = 0; i < contents.size(); ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const int page = static_cast<int>(10 + 2 * i);
        b.object(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R >>");
        b.stream(page + 1, "", contents[i]);
    }
    b.root(1);
    return b.write(temp_dir() / name);
}

// The same answer stands for "no hit" and for a failed search, so the tests also read the last
// error to tell the two apart.
const std::string kEmpty = R"({"found":false,"pages":[],"count":0})";

// One document serves every term, and a page's number in an expected answer is its position in
// doc, counted from 1. White space and ASCII case drop out on both sides: "two words" and
// "TwoWords" both become "twowords", which is found on page 2, where two strings are joined
// directly, and on page 3, where a line break parts them.
TEST(Search, Matching) {
    const std::string hello = "(Hello) Tj";
    // The backslashes are doubled so that the escapes reach the file and are resolved by the PDF
    // string reader, not by the C++ compiler.
    const std::vector<std::string> doc = {
        "(The Quick brown) Tj",                                   // 1
        "BT /F1 12 Tf 72 700 Td (two) Tj 0 -20 Td (words) Tj ET",  // 2: no font, joined bytes
        "(two\\nwords) Tj",                                       // 3: a line break between
        "(tab\\tand\\fff\\rcr) Tj",                                // 4
        "(x\\240y) Tj",                                           // 5: U+00A0 as C2 A0
        "(vt\\013here) Tj",                                       // 6
        "(end of a) Tj",                                          // 7
        "(phrase here) Tj",                                       // 8
        "(caf\\351) Tj",                                          // 9: U+00E9 as C3 A9
    };
    const std::string path = pages_file("match.pdf", doc);
    struct row {
        std::string term;
        std::string want;
    };
    const std::vector<row> rows = {
        {"QUICK BROWN", R"({"found":true,"pages":[1],"count":1})"},
        {"thequickbrown", R"({"found":true,"pages":[1],"count":1})"},
        {"two words", R"({"found":true,"pages":[2,3],"count":2})"},
        {"TwoWords", R"({"found":true,"pages":[2,3],"count":2})"},
        {"tabandffcr", R"({"found":true,"pages":[4],"count":1})"},
        {"t a b", R"({"found":true,"pages":[4],"count":1})"},
        // 0xA0 goes even from inside a UTF-8 sequence: C2 is left behind.
        {"x\xC2y", R"({"found":true,"pages":[5],"count":1})"},
        {"x\xC2\xA0y", R"({"found":true,"pages":[5],"count":1})"},
        {"xy", kEmpty},
        // VT is no white space here.
        {"vt\vhere", R"({"found":true,"pages":[6],"count":1})"},
        {"vthere", kEmpty},
        // Not across a page break.
        {"a phrase", kEmpty},
        {"CAF\xC3\xA9", R"({"found":true,"pages":[9],"count":1})"},
        {"CAF\xC3\x89", kEmpty},  // only ASCII letters are folded
        {"   ", kEmpty},
        {"\t\n", kEmpty},
        {"absent", kEmpty},
    };
    for (const row& r : rows) {
        // Clears the last error, so that the empty message expected below belongs to this row's
        // search.
        lectern_init();
        EXPECT_EQ(std::string(lectern_search(path.c_str(), r.term.c_str())), r.want) << "term '" << r.term << "'";
        EXPECT_STREQ(lectern_last_error(), "") << "term '" << r.term << "'";
    }
}

// The term is 255 letters k and 45 letters z. Page 1 matches only if the z's are dropped, and page
// 2, with two k's, would match if the cut came much earlier.
TEST(Search, TermCutAt255Bytes) {
    const std::string body(255, 'k');
    const std::string path = pages_file("long-term.pdf", {"(" + body + ") Tj", "(kk) Tj"});
    const std::string term = body + std::string(45, 'z');  // 300 bytes
    EXPECT_EQ(std::string(lectern_search(path.c_str(), term.c_str())),
              R"({"found":true,"pages":[1],"count":1})");
    // 255 bytes of spaces and then letters: the kept part normalises to nothing.
    const std::string blank = std::string(255, ' ') + "kk";
    // The cut comes before white space is removed. In the other order the term would shrink to
    // "kk" and both pages would match.
    EXPECT_EQ(std::string(lectern_search(path.c_str(), blank.c_str())), kEmpty);
}

TEST(Search, FailuresGiveTheEmptyAnswer) {
    const std::string path = pages_file("fail.pdf", {"(text) Tj"});
    // Nothing creates this file, so a "cannot open" message shows that a search got as far as
    // loading, and an empty message that it stopped before.
    const std::string missing = (temp_dir() / "missing.pdf").string();
    // A document that loads but whose page tree is empty: the answer is the empty one and no
    // message is set.
    pdf_builder none;
    none.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    none.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    none.root(1);
    const std::string no_pages = none.write(temp_dir() / "search-no-pages.pdf");
    // The pointers borrow from the strings above, which must outlive the rows.
    struct row {
        const char* what;
        const char* path;
        const char* term;
        std::string message;
    };
    const std::vector<row> rows = {
        {"null term", path.c_str(), nullptr, "NULL argument"},
        {"null path", nullptr, "text", "NULL argument"},
        {"empty term: the file is not opened", missing.c_str(), "", ""},
        {"missing file", missing.c_str(), "text", "cannot open " + missing},
        {"white space only: the file is still loaded", missing.c_str(), " \t\n", "cannot open " + missing},
        {"no pages", no_pages.c_str(), "text", ""},
    };
    for (const row& r : rows) {
        // Without this a row that expects no message would still see the one left by the row
        // before it.
        lectern_init();
        const char* answer = lectern_search(r.path, r.term);
        // Stops the test before a std::string is built from a null pointer, which is undefined
        // behaviour.
        ASSERT_NE(answer, nullptr) << r.what;
        EXPECT_EQ(std::string(answer), kEmpty) << r.what;
        EXPECT_EQ(std::string(lectern_last_error()), r.message) << r.what;
    }
    // A success keeps an older message.
    lectern_search(path.c_str(), nullptr);
    // No lectern_init stands between this search and the failed one, since that would clear the
    // message under test.
    EXPECT_EQ(std::string(lectern_search(path.c_str(), "TEXT")), R"({"found":true,"pages":[1],"count":1})");
    EXPECT_STREQ(lectern_last_error(), "NULL argument");
}

TEST(Search, EveryHitIsListed) {
    // 5000 matching pages in one flat Kids array: the answer lists them all,
    // and stays the thread's until its next search.
    const int pages = 5000;
    std::vector<std::string> contents;
    std::string listed, text;
    for (int p = 1; p <= pages; ++p) {
        contents.push_back("(needle " + std::to_string(p) + ") Tj");
        listed += (p == 1 ? "" : ",") + std::to_string(p);
        // Pages are joined by a form feed, with none after the last. The std::string in the middle
        // is needed because two plain character pointers cannot be added.
        text += (p == 1 ? "" : "\f") + std::string("needle ") + std::to_string(p);
    }
    const std::string path = pages_file("many.pdf", contents);
    const std::string want = R"({"found":true,"pages":[)" + listed + "],\"count\":" + std::to_string(pages) + "}";
    // The pointer itself is kept, not a copy, so that the later comparison shows whether the page
    // count and the extraction disturbed the answer's storage.
    const char* answer = lectern_search(path.c_str(), "needle");
    EXPECT_EQ(std::string(answer), want);
    EXPECT_EQ(lectern_page_count(path.c_str()), pages);
    const char* all = lectern_extract_all(path.c_str());
    ASSERT_NE(all, nullptr) << lectern_last_error();
    EXPECT_EQ(std::string(all), text);
    EXPECT_EQ(std::string(answer), want) << "other calls leave the answer";
    // The term becomes "needle4999", which one page holds, as the numbers stop at 5000. A term
    // such as "needle 499" would also hit 4990 to 4999.
    EXPECT_EQ(std::string(lectern_search(path.c_str(), "needle 4999")), R"({"found":true,"pages":[4999],"count":1})");
    // A long answer right after a short one must again be complete.
    EXPECT_EQ(std::string(lectern_search(path.c_str(), "needle")), want);
}

}  // namespace
