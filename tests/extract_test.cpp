// The text entry points end to end: messages and results, the form-feed
// joining of pages, result ownership and the text file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lectern.h"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_dir;

using lectern::test::slurp;

// Pages without resources: their strings are copied out byte for byte, so
// the text of a page is exactly the bytes it shows. An empty entry gives a
// page that shows nothing.
std::string raw_pages_file(const std::string& name, const std::vector<std::string>& texts) {
    // Numbering is fixed: 1 is the catalog, 2 the page tree, page i is object 10 + 2i and its
    // content the next number. Three texts give pages 10, 12, 14 with contents 11, 13, 15, so the
    // two series cannot collide.
    pdf_builder b;
    std::string kids;
    for (std::size_t i = 0; i < texts.size(); ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(texts.size()) + " >>");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int page = static_cast<int>(10 + 2 * i);
        b.object(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R >>");
        // The text goes between the parentheses unescaped, so a caller must not pass a backslash
        // or an unbalanced parenthesis: the string would end elsewhere or decode to other bytes.
        // An empty entry leaves out the show operator instead of showing an empty string.
        b.stream(page + 1, "", texts[i].empty() ? "BT ET" : "BT (" + texts[i] + ") Tj ET");
    }
    b.root(1);
    return b.write(temp_dir() / name);
}

// A catalog whose page tree holds no page.
std::string no_pages_file() {
    // The catalog and the tree root are both present, so the file opens as a document and the
    // entry points fail on the page count, not on reading it.
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    b.root(1);
    return b.write(temp_dir() / "no-pages.pdf");
}

// Tests rely on nothing being written under this name; a helper that creates it would turn the
// "cannot open" rows into other failures.
std::string missing_file() { return (temp_dir() / "does-not-exist.pdf").string(); }

TEST(ExtractEntryPoints, MessagesAndResults) {
    // These three strings must outlive the table below: its lambdas capture them by reference and
    // take c_str() when the row runs.
    const std::string three = raw_pages_file("three.pdf", {"a", "b", "c"});
    const std::string none = no_pages_file();
    const std::string missing = missing_file();
    lectern_init();

    struct row {
        const char* what;
        // False in each row of this table, so the message is compared without looking at ok; a
        // succeeding row would need a message that fits too.
        bool ok;              // the call succeeded
        std::string message;  // expected last error after a failure
    };
    // Reduces the result to success or failure, as the rows check the message and not the text.
    auto page_call = [](const char* path, int page) { return lectern_extract_page(path, page) != nullptr; };
    // Some rows break two rules at once to pin the order of checks: a null path with page 0
    // reports the path, and page 0 of a missing file reports the page number, so the path is
    // tested first, then the number, and the file is opened last.
    const std::vector<std::pair<row, std::function<bool()>>> rows = {
        {{"page: null path before page 0", false, "NULL path argument"},
         [&] { return page_call(nullptr, 0); }},
        {{"page: page 0, file not opened", false, "page number must be >= 1 (got 0)"},
         [&] { return page_call(missing.c_str(), 0); }},
        {{"page: page -3", false, "page number must be >= 1 (got -3)"},
         [&] { return page_call(missing.c_str(), -3); }},
        {{"page: missing file", false, "cannot open " + missing},
         [&] { return page_call(missing.c_str(), 1); }},
        {{"page: beyond the last page", false, "page 4 out of range (document has 3 pages)"},
         [&] { return page_call(three.c_str(), 4); }},
        {{"page: no pages", false, "page 1 out of range (document has 0 pages)"},
         [&] { return page_call(none.c_str(), 1); }},
        {{"all: null path", false, "NULL path argument"},
         [&] { return lectern_extract_all(nullptr) != nullptr; }},
        {{"all: missing file", false, "cannot open " + missing},
         [&] { return lectern_extract_all(missing.c_str()) != nullptr; }},
        {{"all: no pages", false, "document has no page tree / pages: " + none},
         [&] { return lectern_extract_all(none.c_str()) != nullptr; }},
        {{"file: null input", false, "NULL path argument"},
         [&] { return lectern_to_file(nullptr, "x") == 1; }},
        {{"file: null output", false, "NULL path argument"},
         [&] { return lectern_to_file(three.c_str(), nullptr) == 1; }},
        {{"file: no pages", false, "document has no page tree / pages: " + none},
         [&] { return lectern_to_file(none.c_str(), (temp_dir() / "o1.txt").c_str()) == 1; }},
        {{"file: output cannot be opened", false,
          "cannot write " + (temp_dir() / "no-such-dir" / "o.txt").string()},
         [&] { return lectern_to_file(three.c_str(), (temp_dir() / "no-such-dir" / "o.txt").c_str()) == 1; }},
        // The text sits in stdio's buffer until the close, which then fails.
        {{"file: failing close", false, "write error on /dev/full"},
         [&] { return lectern_to_file(three.c_str(), "/dev/full") == 1; }},
    };
    for (const auto& [r, call] : rows) {
        lectern_init();
        // The call has to come before the message is read, since the message expected is the one
        // this call leaves behind.
        EXPECT_EQ(call(), r.ok) << r.what;
        EXPECT_EQ(std::string(lectern_last_error()), r.message) << r.what;
    }
}

// A form feed goes before a page when some text has already been gathered, not simply between
// pages. For {"A", "", "B"}: A, then a form feed and nothing, then a form feed and B. With {"",
// "", "C"} nothing precedes C, so form feeds cannot be counted to find the number of pages.
TEST(ExtractEntryPoints, PagesJoinedByFormFeeds) {
    struct row {
        std::vector<std::string> pages;
        std::string all;
    };
    const std::vector<row> rows = {
        {{"A", "", "B"}, "A\f\fB"},
        {{"", "", "C"}, "C"},  // leading empty pages add no separator
        {{"A", ""}, "A\f"},    // a separator before a trailing empty page
        {{"A"}, "A"},
        {{"A", "B", "C"}, "A\fB\fC"},
        {{"", ""}, ""},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row index in the name gives each row its own input and output file.
        const std::string path = raw_pages_file("join" + std::to_string(i) + ".pdf", rows[i].pages);
        const char* all = lectern_extract_all(path.c_str());
        ASSERT_NE(all, nullptr) << "row " << i << ": " << lectern_last_error();
        // Compared before the page loop, because a later successful extraction may replace the
        // text this pointer refers to.
        EXPECT_EQ(std::string(all), rows[i].all) << "row " << i;
        for (std::size_t p = 0; p < rows[i].pages.size(); ++p) {
            // Page numbers start at 1 while p starts at 0. An empty page must come back as an
            // empty string, not as null, hence the assertion below.
            const char* one = lectern_extract_page(path.c_str(), static_cast<int>(p + 1));
            ASSERT_NE(one, nullptr) << "row " << i << " page " << p + 1;
            EXPECT_EQ(std::string(one), rows[i].pages[p]) << "row " << i << " page " << p + 1;
        }
        const std::string out = (temp_dir() / ("join" + std::to_string(i) + ".txt")).string();
        EXPECT_EQ(lectern_to_file(path.c_str(), out.c_str()), 1) << "row " << i;
        // The file must hold the same bytes as the joined text, which for the row of two empty
        // pages means an empty file.
        EXPECT_EQ(slurp(out), rows[i].all) << "row " << i;
    }
}

TEST(ExtractEntryPoints, ResultStaysValidUntilNextSuccess) {
    const std::string path = raw_pages_file("keep.pdf", {"kept text", "other"});
    const char* all = lectern_extract_all(path.c_str());
    ASSERT_NE(all, nullptr);
    // Two kinds of failure, one found after the document is read (page 9 of 2) and one before any
    // file is touched (null path); neither may disturb the earlier result.
    EXPECT_EQ(lectern_extract_page(path.c_str(), 9), nullptr);
    EXPECT_EQ(lectern_extract_page(nullptr, 1), nullptr);
    EXPECT_EQ(std::string(all), "kept text\fother");  // still the library's text
    // From this success on, the first pointer must no longer be read; the test takes what it needs
    // from it above.
    const char* page = lectern_extract_page(path.c_str(), 2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(page), "other");
    lectern_cleanup();
    // A second cleanup with no extraction in between must be harmless. Neither pointer is used
    // after the first one.
    lectern_cleanup();
}

// An error from page 0 is left in place and two successful extractions must not remove it. A
// non-empty last error therefore does not mean that the latest call failed; callers have to look
// at the return value.
TEST(ExtractEntryPoints, OnlyToFileClearsTheLastError) {
    const std::string path = raw_pages_file("clear.pdf", {"x"});
    EXPECT_EQ(lectern_extract_page(path.c_str(), 0), nullptr);
    ASSERT_NE(lectern_extract_all(path.c_str()), nullptr);
    EXPECT_STREQ(lectern_last_error(), "page number must be >= 1 (got 0)");
    ASSERT_NE(lectern_extract_page(path.c_str(), 1), nullptr);
    EXPECT_STREQ(lectern_last_error(), "page number must be >= 1 (got 0)");
    EXPECT_EQ(lectern_to_file(path.c_str(), (temp_dir() / "clear.txt").c_str()), 1);
    EXPECT_STREQ(lectern_last_error(), "");
}

TEST(ExtractEntryPoints, ToFileMayReplaceItsInput) {
    const std::string path = raw_pages_file("replace.pdf", {"one", "two"});
    // Input and output are one path, so the text must be taken from the document before the output
    // is truncated; opening it for writing earlier would destroy the bytes still to be read.
    ASSERT_EQ(lectern_to_file(path.c_str(), path.c_str()), 1) << lectern_last_error();
    EXPECT_EQ(slurp(path), "one\ftwo");
}

TEST(ExtractEntryPoints, ToFileTruncatesAndAddsNothing) {
    const std::string path = raw_pages_file("trunc.pdf", {"short"});
    const std::string out = (temp_dir() / "trunc.txt").string();
    // The 100 bytes are longer than the 5 of "short", so leftovers of the old content would show.
    // The temporary stream closes at the end of this statement, which puts the bytes in the file
    // before the next call.
    std::ofstream(out) << std::string(100, 'z');
    ASSERT_EQ(lectern_to_file(path.c_str(), out.c_str()), 1);
    EXPECT_EQ(slurp(out), "short");
}

}  // namespace

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_dir;

// Fonts whose Differences map code 0x41 ("A") to another glyph, so the text
// of "(A) Tj" tells which font the page selected.
std::string font_obj(const char* glyph) {
    // Code 65 is "A", so font_obj("B") makes a shown A read as B. The tests below keep B in object
    // 40, C in 41 and D in 42, so a letter in the expected text names the font object that was
    // found.
    return std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << "
                       "/Type /Encoding /Differences [65 /") + glyph + "] >> >>";
}

std::string page_one(const std::string& path) {
    const char* t = lectern_extract_page(path.c_str(), 1);
    // A null result becomes a readable string, so a failed extraction shows up as a mismatch with
    // its message instead of building a std::string from null. The text is also copied here,
    // before another call can replace it.
    return t ? t : std::string("<null: ") + lectern_last_error() + ">";
}

TEST(PageDriver, ResourcesUpTheParentChain) {
    struct row {
        const char* what;
        std::string pages_node;  // entries of the root Pages node (object 2)
        std::string mid_node;    // entries of an intermediate node (object 3)
        std::string page;        // entries of the page (object 10)
        // B means the font was found through object 40, C through object 41, and A that no font
        // was found and the byte passed through.
        std::string want;
    };
    // The walk goes from page 10 to node 3 to node 2, and the nearest node wins. In the row with
    // /X, the nested Resources would give B; C shows that the page's first key, though unusable,
    // is not replaced by a deeper one and the parent is asked instead.
    const std::vector<row> rows = {
        {"page's own resources", "", "", "/Resources << /Font << /F1 40 0 R >> >>", "B"},
        {"inherited from the parent", "", "/Resources << /Font << /F1 40 0 R >> >>", "", "B"},
        {"inherited from the root, two levels up", "/Resources 30 0 R", "", "", "C"},
        {"the page's F1 before its parent's",
         "", "/Resources << /Font << /F1 41 0 R >> >>", "/Resources << /Font << /F1 40 0 R >> >>", "B"},
        {"a stray name as Resources: the walk goes on",
         "", "/Resources << /Font << /F1 41 0 R >> >>", "/Resources /Oops", "C"},
        {"only the first Resources key of a node",
         "", "/Resources << /Font << /F1 41 0 R >> >>",
         "/Resources /Oops /X << /Resources << /Font << /F1 40 0 R >> >> >>", "C"},
        {"Resources naming a missing object", "", "/Resources << /Font << /F1 41 0 R >> >>",
         "/Resources 99 0 R", "C"},
        {"no fonts anywhere: bytes as they are", "", "", "", "A"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const row& r = rows[i];
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + r.pages_node + " >>");
        b.object(3, "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R] /Count 1 " + r.mid_node + " >>");
        b.object(10, "<< /Type /Page /Parent 3 0 R /Contents 11 0 R " + r.page + " >>");
        b.stream(11, "", "BT /F1 12 Tf (A) Tj ET");
        // Written for each row, though just the row inheriting from the root refers to it.
        b.object(30, "<< /Font << /F1 41 0 R >> >>");
        b.object(40, font_obj("B"));
        b.object(41, font_obj("C"));
        b.root(1);
        const std::string path = b.write(temp_dir() / ("chain" + std::to_string(i) + ".pdf"));
        EXPECT_EQ(page_one(path), r.want) << r.what;
    }
}

TEST(PageDriver, ParentLoopEndsTheWalk) {
    // Objects 3 and 4 name each other as Parent; the walk stops after 64
    // dictionaries and their resources still count once each.
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    // The page is reached through Kids of object 2 but names object 3 as its Parent, so the loop
    // affects the search for resources and not the finding of pages.
    b.object(10, "<< /Type /Page /Parent 3 0 R /Contents 11 0 R >>");
    b.object(3, "<< /Parent 4 0 R /Resources << /Font << /F1 40 0 R >> >> >>");
    b.object(4, "<< /Parent 3 0 R /Resources << /Font << /F2 41 0 R >> >> >>");
    b.stream(11, "", "BT /F1 12 Tf (A) Tj /F2 12 Tf (A) Tj ET");
    b.object(40, font_obj("B"));
    b.object(41, font_obj("C"));
    b.root(1);
    // The page has no resources of its own: F1 comes from object 3 and gives B, F2 from object 4,
    // one step further, and gives C.
    EXPECT_EQ(page_one(b.write(temp_dir() / "parent-loop.pdf")), "BC");
}

TEST(PageDriver, PagesOfARunShareWhatTheirAncestorsGive) {
    // A run of pages reads each ancestor once: every page's text must be
    // what the page gives alone. Parent keys name nodes with inline,
    // indirect and no resources, chains of them and a loop.
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(3, "<< /Parent 2 0 R /Resources << /Font << /F1 40 0 R >> >> >>");
    b.object(4, "<< /Parent 2 0 R /Resources 30 0 R >>");
    b.object(5, "<< /Parent 4 0 R >>");
    b.object(6, "<< /Parent 7 0 R /Resources << /Font << /F2 40 0 R >> >> >>");
    b.object(7, "<< /Parent 6 0 R /Resources << /Font << /F1 42 0 R /F2 41 0 R >> >> >>");
    b.object(30, "<< /Font << /F1 41 0 R /F2 42 0 R >> >>");
    b.object(40, font_obj("B"));
    b.object(41, font_obj("C"));
    b.object(42, font_obj("D"));
    b.stream(11, "", "BT /F1 12 Tf (A) Tj /F2 12 Tf (A) Tj ET");
    // Nodes 3 and 5 come up again after others have been read, so a kept answer is also asked for
    // later and out of turn. No object 9 is defined, which makes the last parent a missing one.
    const char* parents[] = {"2", "3", "4", "5", "6", "7", "3", "5", "9"};
    const char* own[] = {"", "/Resources << /Font << /F2 42 0 R >> >>"};
    std::string kids;
    int n = 0;
    for (const char* parent : parents)
        for (const char* res : own) {
            // Nine parents with two variants each give 18 pages, objects 100 to 117, the variant
            // without own resources first.
            const int page = 100 + n++;
            b.object(page, "<< /Type /Page /Parent " + std::string(parent) + " 0 R /Contents 11 0 R " + res + " >>");
            kids += std::to_string(page) + " 0 R ";
        }
    // Written after the loop because Kids and Count are known just then; it is also the root that
    // the parent chains lead to.
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    b.root(1);
    const std::string path = b.write(temp_dir() / "shared-ancestors.pdf");
    std::string alone;
    for (int i = 1; i <= n; ++i) {
        const char* t = lectern_extract_page(path.c_str(), i);
        ASSERT_NE(t, nullptr) << lectern_last_error();
        // Copies each text before the next extraction replaces it. Joining with a plain form feed
        // matches the joined result only because each page here shows two letters; an empty first
        // page would get no separator there.
        alone += (i > 1 ? "\f" : "") + std::string(t);
    }
    const char* all = lectern_extract_all(path.c_str());
    ASSERT_NE(all, nullptr) << lectern_last_error();
    // The pages read one at a time are the reference for the run; the literal below then guards
    // against both being wrong in the same way.
    EXPECT_EQ(std::string(all), alone);
    // Root, 3, 4, 5 (through 4), 6 and 7 (each before the other), 3, 5, a
    // missing one; each without and with the page's own F2.
    EXPECT_EQ(alone, "AA\fAD\fBA\fBD\fCD\fCD\fCD\fCD\fDB\fDD\fDC\fDD\fBA\fBD\fCD\fCD\fAA\fAD");
}

// A page with nothing to show is a success with an empty string, so null stays reserved for
// failures.
TEST(PageDriver, PagesWithoutText) {
    struct row {
        const char* what;
        std::string page;
        std::string want;
    };
    const std::vector<row> rows = {
        {"no Contents", "", ""},
        {"content without text", "/Contents 11 0 R", ""},
        {"Contents naming a missing object", "/Contents 99 0 R", ""},
        {"text ending in a line break keeps it", "/Contents 12 0 R", "A\nB\n"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
        b.object(10, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> " +
                         rows[i].page + " >>");
        b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        b.stream(11, "", "0 0 1 rg 0 0 10 10 re f");
        // The 20-unit move down puts a line break between A and B. The last string holds an
        // escaped line break, which decodes to one newline byte, so the text is "A\nB\n" and the
        // final newline must not be trimmed.
        b.stream(12, "", "BT /F1 12 Tf 72 700 Td (A) Tj 0 -20 Td (B) Tj (\\n) Tj ET");
        b.root(1);
        const std::string path = b.write(temp_dir() / ("empty" + std::to_string(i) + ".pdf"));
        const char* t = lectern_extract_page(path.c_str(), 1);
        ASSERT_NE(t, nullptr) << rows[i].what;
        EXPECT_EQ(std::string(t), rows[i].want) << rows[i].what;
    }
}

}  // namespace
