// text --pages LIST: the pages in the list's order, joined by the
// whole-document rule; every page checked before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lectern.h"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::run_cli;
using lectern::test::run_result;
using lectern::test::slurp;
using lectern::test::temp_dir;

// Pages: empty, A, empty, B. The empty pages show where the form feeds of
// the whole-document rule go: none before the first text, one after each
// page once text has been written.
struct gaps_doc {
    // Members are initialised in the order they are declared, so path has to come first: a and b
    // are extracted from the file it writes.
    std::string path = pdf_builder::simple_pages({"", "BT /F1 12 Tf 72 720 Td (Alpha) Tj ET", "",
                                                  "BT /F1 12 Tf 72 720 Td (Beta) Tj ET"})
                           .write(temp_dir() / "pages-gaps.pdf");
    // Copied into a string at once, because the returned text belongs to the library and is only
    // good until the next extraction. Pages count from 1, so 2 and 4 are the pages with text.
    std::string a = lectern_extract_page(path.c_str(), 2);
    std::string b = lectern_extract_page(path.c_str(), 4);
};

TEST(CliPageList, PagesInListOrderJoinedLikeTheWholeText) {
    const gaps_doc d;
    // If either text were empty, many of the rows below could no longer tell a page that was
    // printed from one that was left out.
    ASSERT_NE(d.a, "");
    ASSERT_NE(d.b, "");
    // A null pointer would fail this comparison, so it also shows that an empty page is a success
    // with no text, not an error.
    ASSERT_STREQ(lectern_extract_page(d.path.c_str(), 1), "");
    ASSERT_STREQ(lectern_extract_page(d.path.c_str(), 3), "");
    struct row {
        const char* list;
        std::string want;
    };
    // Once some text is out, a form feed goes before every further page, empty or not. For
    // "4,1,3,2" that is B, a feed each for pages 1 and 3, then a feed and A. For "3-" page 3 comes
    // before any text, so B stands alone. A page listed twice is printed twice.
    const row rows[] = {
        {"1-", d.a + "\f\f" + d.b},
        {"1-4", d.a + "\f\f" + d.b},
        {"-4", d.a + "\f\f" + d.b},
        {"2", d.a},
        {"4,2", d.b + "\f" + d.a},
        {"2-3", d.a + "\f"},
        {"3-", d.b},
        {"1,3", ""},
        {"2,2", d.a + "\f" + d.a},
        {"4,1,3,2", d.b + "\f\f\f" + d.a},
        {"1,3,2-2,4-", d.a + "\f" + d.b},
    };
    for (const row& r : rows) {
        const run_result got = run_cli({"text", d.path, "--pages", r.list});
        EXPECT_EQ(got.status, 0) << r.list << "\n" << got.err;
        EXPECT_EQ(got.out, r.want) << r.list;
        EXPECT_EQ(got.err, "") << r.list;
    }
    // Releases the text the library still holds from the extractions made in this process; the
    // runs of the program have their own.
    lectern_cleanup();
}

TEST(CliPageList, AllPagesPrintExactlyTheWholeText) {
    const std::string fixtures = lectern::test::fixtures_dir().string();
    // The files cover leading empty pages, gaps between pages, a single page and the output of
    // several PDF producers. The open range "1-" must reach the last page of each without being
    // told the count.
    for (const std::string& f :
         {gaps_doc().path,
          pdf_builder::simple_pages({"", "", "BT /F1 12 Tf 72 720 Td (C) Tj ET"}).write(temp_dir() / "pages-c.pdf"),
          pdf_builder::simple_pages({"BT /F1 12 Tf 72 720 Td (One) Tj ET"}).write(temp_dir() / "pages-one.pdf"),
          fixtures + "/reportlab-std14.pdf", fixtures + "/cairo-type0.pdf", fixtures + "/ps2pdf-type1.pdf",
          std::string(LECTERN_SOURCE_DIR "/samples/lectern-sample.pdf")}) {
        // The run without a list is the reference, so this test needs no expected text of its own.
        const run_result whole = run_cli({"text", f});
        ASSERT_EQ(whole.status, 0) << f << whole.err;
        const run_result listed = run_cli({"text", f, "--pages", "1-"});
        EXPECT_EQ(listed.status, 0) << f << listed.err;
        EXPECT_EQ(listed.out, whole.out) << f;
    }
    lectern_cleanup();
}

// A page beyond the document fails with the library's message, and nothing
// is written: not to standard output, not to OUT (which keeps its bytes).
TEST(CliPageList, PagesBeyondTheDocumentFailBeforeWriting) {
    const std::string f = pdf_builder::simple_pages({"BT /F1 12 Tf 72 720 Td (P1) Tj ET",
                                                     "BT /F1 12 Tf 72 720 Td (P2) Tj ET",
                                                     "BT /F1 12 Tf 72 720 Td (P3) Tj ET"})
                              .write(temp_dir() / "pages-three.pdf");
    // The range check comes out with "document has 0 pages" for this file, not with the "no pages
    // found" message that lectern_page_count gives for an empty tree.
    const std::string no_pages = pdf_builder()
                                     .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
                                     .object(2, "<< /Type /Pages /Kids [] /Count 0 >>")
                                     .root(1)
                                     .write(temp_dir() / "pages-none.pdf");
    const std::string missing = (temp_dir() / "pages-missing.pdf").string();
    struct row {
        std::string file;
        const char* list;
        std::string err;
    };
    // A closed range is reported by its last page, so "2-9" names 9 although 4 is the first one
    // missing; an open range is reported by its first. 2147483647 is the largest 32-bit int and
    // still counts as a page number, whereas a longer number is a malformed item in the test
    // below.
    const row rows[] = {
        {f, "4", "page 4 out of range (document has 3 pages)"},
        {f, "1,2,7", "page 7 out of range (document has 3 pages)"},
        {f, "2-9", "page 9 out of range (document has 3 pages)"},
        {f, "-5", "page 5 out of range (document has 3 pages)"},
        {f, "1,4-", "page 4 out of range (document has 3 pages)"},
        {f, "2147483647", "page 2147483647 out of range (document has 3 pages)"},
        {no_pages, "2-", "page 2 out of range (document has 0 pages)"},
        {missing, "1", "cannot open " + missing},
    };
    const std::string out = (temp_dir() / "pages-kept.txt").string();
    for (const row& r : rows) {
        const run_result got = run_cli({"text", r.file, "--pages", r.list});
        EXPECT_EQ(got.status, 1) << r.list;
        EXPECT_EQ(got.out, "") << r.list;
        EXPECT_EQ(got.err, "lectern: " + r.err + "\n") << r.list;

        // OUT is given known bytes again before each run. A command that opened it for writing
        // before checking the pages would leave it empty, and that must not carry over between
        // rows.
        lectern::test::temp_file("pages-kept.txt", "earlier");
        const run_result to_file = run_cli({"text", r.file, "--pages", r.list, "-o", out});
        EXPECT_EQ(to_file.status, 1) << r.list;
        EXPECT_EQ(to_file.err, got.err) << r.list;
        EXPECT_EQ(slurp(out), "earlier") << r.list;
    }
}

TEST(CliPageList, MalformedListsAreUsageErrorsNamingTheItem) {
    const std::string f = gaps_doc().path;
    struct row {
        const char* list;
        const char* problem;
    };
    // Only the item at fault is quoted, not the list: "2,0-3" names '0-3'. A comma at either end,
    // or two in a row, makes an empty item. "-0" is read as a range ending at page 0, so it gets
    // the page-number message. Signs and blanks are not skipped.
    const row rows[] = {
        {"0", "'0': pages start at 1"},
        {"2,0-3", "'0-3': pages start at 1"},
        {"-0", "'-0': pages start at 1"},
        {"5-3", "'5-3': the range runs backwards"},
        {"a", "'a': not a page number or range"},
        {"1,2x", "'2x': not a page number or range"},
        {"+1", "'+1': not a page number or range"},
        {" 1", "' 1': not a page number or range"},
        {"1-2-3", "'1-2-3': not a page number or range"},
        {"99999999999", "'99999999999': not a page number or range"},
        {"-", "'-': a range needs a first or a last page"},
        {"", "'': empty"},
        {"1,,2", "'': empty"},
        {"1,", "'': empty"},
        {",1", "'': empty"},
    };
    for (const row& r : rows) {
        const run_result got = run_cli({"text", f, "--pages", r.list});
        // Status 2 marks a wrong command line; a well-formed list that the document cannot satisfy
        // gives 1, as in the test above.
        EXPECT_EQ(got.status, 2) << r.list;
        EXPECT_EQ(got.out, "") << r.list;
        // rfind from position 0 can only match at the very start, so this is a prefix test: the
        // complaint comes first and the usage text after it.
        EXPECT_EQ(got.err.rfind(std::string("lectern: bad page list item ") + r.problem + "\n", 0), 0u)
            << r.list << "\n" << got.err;
        EXPECT_NE(got.err.find("usage: lectern pages FILE"), std::string::npos) << r.list;
    }
}

// With -o OUT the command writes the listed pages itself, and a failed
// write or close is reported, never taken for success.
TEST(CliPageList, WritesTheListToOut) {
    const std::string f = LECTERN_SOURCE_DIR "/samples/lectern-sample.pdf";
    const std::string out = (temp_dir() / "pages-out.txt").string();
    // The order 2,1 differs from the document's, so writing the whole document to OUT instead
    // would not match.
    const run_result printed = run_cli({"text", f, "--pages", "2,1"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // Here the options stand before FILE, elsewhere after it; both orders have to work.
    const run_result written = run_cli({"text", "--pages", "2,1", "-o", out, f});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(slurp(out), printed.out);

    // The directory is never made, so OUT cannot be opened and the message is "cannot write", not
    // "write error".
    const std::string no_dir = (temp_dir() / "no-dir" / "x.txt").string();
    struct row {
        std::string out;
        std::string err;
    };
    std::vector<row> rows = {{no_dir, "lectern: cannot write " + no_dir + "\n"}};
    // On Linux /dev/full opens normally and refuses every write for lack of space, which brings
    // out the error after a successful open. Systems without it skip these rows.
    if (std::filesystem::exists("/dev/full")) rows.push_back({"/dev/full", "lectern: write error on /dev/full\n"});
    for (const row& r : rows) {
        const run_result got = run_cli({"text", f, "--pages", "1", "-o", r.out});
        EXPECT_EQ(got.status, 1) << r.out;
        EXPECT_EQ(got.out, "") << r.out;
        EXPECT_EQ(got.err, r.err) << r.out;
    }
    if (std::filesystem::exists("/dev/full")) {
        // The second argument sends the program's standard output to the named file, so the same
        // failure is tried without -o.
        const run_result full = run_cli({"text", f, "--pages", "1-"}, "/dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "lectern: write error on standard output\n");
    }
}

}  // namespace
