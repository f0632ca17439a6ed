// lectern::error: the kind of every message of lectern_last_error(), and
// each kind raised for real by the call that meets it, with the library's
// message exactly and the C function that failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "lectern.hpp"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using lectern::error_kind;
using lectern::test::pdf_builder;
using namespace std::string_literals;

// A table of kinds and names checks several things against one another: the text from kind_name,
// the std::error_code a kind turns into, and that code's category and message. A kind added to
// error_kind needs a row here, as nothing in the loop notices a missing one.
TEST(CppErrors, KindsHaveTheSharedNamesAndCodes) {
    const struct {
        error_kind kind;
        const char* name;
    } kinds[] = {
        {error_kind::open, "open"},         {error_kind::read, "read"},
        {error_kind::not_pdf, "not_pdf"},   {error_kind::encrypted, "encrypted"},
        {error_kind::no_pages, "no_pages"}, {error_kind::page_range, "page_range"},
        {error_kind::write, "write"},       {error_kind::out_of_memory, "out_of_memory"},
        {error_kind::other, "other"},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(lectern::kind_name(k.kind), k.name);
        // This initialisation compiles only while error_kind is registered with
        // std::is_error_code_enum and a make_error_code can be found for it.
        const std::error_code code = k.kind;
        // An error_code is true when its value is not 0, so a kind numbered 0 would read as
        // success and fail here.
        EXPECT_TRUE(code) << k.name << ": a failure, not success";
        // The s suffix makes this a comparison of contents; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(code.category().name(), "lectern"s);
        EXPECT_EQ(code.message(), k.name);
        EXPECT_EQ(code, lectern::make_error_code(k.kind));
    }
}

// Every message of lectern(3), with paths that hold other messages' words:
// only the fixed start of a message decides.
TEST(CppErrors, EveryMessageHasItsKind) {
    // The start decides, so "cannot open out of memory" is open although it holds the whole text
    // of another kind. "out of memory" itself must match to its end: with ": a.pdf" after it, the
    // kind is other. A page message needs a number between "page " and " out of range", and
    // "cannot opener" is other because no blank follows "open".
    const struct {
        const char* message;
        error_kind kind;
    } cases[] = {
        {"cannot open /tmp/x.pdf", error_kind::open},
        {"cannot open out of memory", error_kind::open},
        {"read error on /tmp/x.pdf", error_kind::read},
        {"empty input file: cannot write x", error_kind::read},
        {"no PDF objects found \xE2\x80\x94 not a PDF: a.pdf", error_kind::not_pdf},
        {"encrypted PDFs are not supported: <bytes>", error_kind::encrypted},
        {"no pages found in page 1 out of range", error_kind::no_pages},
        {"document has no page tree / pages: a.pdf", error_kind::no_pages},
        {"broken page tree in a.pdf", error_kind::no_pages},
        {"page number must be >= 1 (got 0)", error_kind::page_range},
        {"page number must be >= 1 (got -2147483648)", error_kind::page_range},
        {"page 4 out of range (document has 3 pages)", error_kind::page_range},
        {"page 2147483647 out of range (document has 1 pages)", error_kind::page_range},
        {"cannot write /nonexistent/out.txt", error_kind::write},
        {"write error on /dev/full", error_kind::write},
        {"out of memory", error_kind::out_of_memory},
        {"NULL path argument", error_kind::other},
        {"NULL argument", error_kind::other},
        {"internal error", error_kind::other},
        {"", error_kind::other},
        // Near misses of the fixed starts.
        {"page x out of range", error_kind::other},
        {"page  out of range", error_kind::other},
        {"out of memory: a.pdf", error_kind::other},
        {"cannot opener", error_kind::other},
        {"Cannot open a.pdf", error_kind::other},
    };
    for (const auto& c : cases) EXPECT_EQ(lectern::kind_of(c.message), c.kind) << c.message;
}

// One failure to provoke: call runs it, and the other fields say what the caught lectern::error
// must report. The call is stored and run later, so the strings it needs have to be held in the
// closure by value.
struct raised {
    const char* name;
    std::function<void()> call;
    error_kind kind;
    std::string message;
    // The C function the error must name. It does not always resemble the member used: a document
    // that cannot be opened is expected to report lectern_page_count.
    const char* function;
};

fs::path dir() { return lectern::test::temp_dir(); }
std::string fixture(const char* name) { return (lectern::test::fixtures_dir() / name).string(); }
// The row that asks for page 4, and the page count in its message, depend on this fixture having
// exactly three pages.
std::string three_pages() { return fixture("reportlab-std14.pdf"); }
std::string content_of(const std::string& path) { return lectern::test::slurp(path); }

// A file that becomes another (or goes) once its document is open.
std::string changing(const std::string& name) {
    // One content string makes one page, so page(1) would be in range if the file were left as it
    // is.
    return pdf_builder::simple_pages({"BT /F1 12 Tf 72 700 Td (x) Tj ET"}).write(dir() / name);
}

// Writes the input files first, then builds the table around their paths. The paths are locals of
// this function, so the lambdas copy them; a captured reference would dangle once the vector is
// returned and the calls are run.
std::vector<raised> raised_cases() {
    const std::string missing = (dir() / "cpp-missing.pdf").string();
    const std::string empty = lectern::test::temp_file("cpp-empty.pdf", "");
    const std::string not_pdf = lectern::test::temp_file("cpp-text.pdf", "no objects here\n");
    const std::string encrypted = fixture("reportlab-std14-rc4.pdf");
    // The only kid of the page tree is object 7, which the file does not define: there is a tree,
    // but it leads to no page.
    const std::string broken = lectern::test::temp_file(
        "cpp-broken.pdf", pdf_builder()
                              .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
                              .object(2, "<< /Type /Pages /Kids [7 0 R] >>")
                              .root(1)
                              .build());
    // The catalog has no /Pages at all, which gives another message than the broken tree but the
    // same kind.
    const std::string pageless = lectern::test::temp_file(
        "cpp-pageless.pdf", pdf_builder().object(1, "<< /Type /Catalog >>").root(1).build());
    // The parent directory is not created here, so the output file cannot be created either.
    const std::string no_dir = (dir() / "no-such-dir" / "out.txt").string();
    // Each row that alters its input gets a file of its own; a shared one would already be changed
    // or gone when the next row tried to open it.
    const std::string emptied = changing("cpp-emptied.pdf");
    const std::string removed = changing("cpp-removed.pdf");
    const std::string removed_too = changing("cpp-removed-too.pdf");
    // With the s suffix this holds all seven characters. As a plain C string the path would end
    // after "a", and there would be no NUL byte left to report.
    const std::string with_nul = "a\0b.pdf"s;

    using lectern::document;
    const auto open = [](std::string path) { return [path] { document{path}; }; };
    // The span points into the closure's own copy of the bytes, which lives at least as long as
    // the call.
    const auto from_memory = [](std::string bytes) {
        return [bytes] { document::from_memory(std::as_bytes(std::span(bytes))); };
    };
    // The document is opened first, then the file changes under it.
    const auto after = [](std::string path, std::string replacement, std::function<void(const document&)> call) {
        // Opening has to succeed here, so that the error comes from the later call. An empty
        // replacement removes the file; any other becomes object 1, the root, of a rewritten PDF.
        // The rows expect the document to go back to its path: once the file is removed, page(1)
        // reports "cannot open".
        return [=] {
            const document doc{path};
            if (replacement.empty()) fs::remove(path);
            else pdf_builder().object(1, replacement).root(1).write(path);
            call(doc);
        };
    };
    // The temporary document lives until call has returned, so the reference handed on stays
    // valid.
    const auto on = [](std::string path, std::function<void(const document&)> call) {
        return [=] { call(document{path}); };
    };
    // Messages about documents from memory have "<bytes>" where the others have a path. /dev/full
    // is a Linux device that opens normally and then fails writes for lack of space, which
    // separates "write error on" from "cannot write", where the file could not be created.
    return {
        {"missing", open(missing), error_kind::open, "cannot open " + missing, "lectern_page_count"},
        {"empty", open(empty), error_kind::read, "empty input file: " + empty, "lectern_page_count"},
        {"directory", open(dir().string()), error_kind::read, "read error on " + dir().string(), "lectern_page_count"},
        {"not_pdf", open(not_pdf), error_kind::not_pdf, "no PDF objects found \xE2\x80\x94 not a PDF: " + not_pdf,
         "lectern_page_count"},
        {"encrypted", open(encrypted), error_kind::encrypted, "encrypted PDFs are not supported: " + encrypted,
         "lectern_page_count"},
        {"broken_tree", open(broken), error_kind::no_pages, "broken page tree in " + broken, "lectern_page_count"},
        {"pageless", open(pageless), error_kind::no_pages, "no pages found in " + pageless, "lectern_page_count"},
        {"nul_in_path", open(with_nul), error_kind::other, "NUL byte in path argument", "lectern_page_count"},

        {"memory_empty", from_memory(""), error_kind::read, "empty input file: <bytes>", "lectern_page_count"},
        {"memory_encrypted", from_memory(content_of(encrypted)), error_kind::encrypted,
         "encrypted PDFs are not supported: <bytes>", "lectern_page_count"},
        {"memory_pageless", from_memory(content_of(pageless)), error_kind::no_pages, "no pages found in <bytes>",
         "lectern_page_count"},

        {"page_zero", on(three_pages(), [](const document& d) { d.page(0); }), error_kind::page_range,
         "page number must be >= 1 (got 0)", "lectern_extract_page"},
        {"page_past_end", on(three_pages(), [](const document& d) { d.page(4); }), error_kind::page_range,
         "page 4 out of range (document has 3 pages)", "lectern_extract_page"},
        {"text_of_pageless", after(emptied, "<< /Type /Catalog >>", [](const document& d) { d.text(); }),
         error_kind::no_pages, "document has no page tree / pages: " + emptied, "lectern_extract_all"},
        {"page_of_removed", after(removed, "", [](const document& d) { d.page(1); }), error_kind::open,
         "cannot open " + removed, "lectern_extract_page"},
        {"search_of_removed", after(removed_too, "", [](const document& d) { d.search("x"); }), error_kind::open,
         "cannot open " + removed_too, "lectern_search"},
        {"nul_in_term", on(three_pages(), [](const document& d) { d.search("a\0b"s); }), error_kind::other,
         "NUL byte in search term", "lectern_search"},

        {"to_file_no_dir", on(three_pages(), [no_dir](const document& d) { d.to_file(no_dir); }), error_kind::write,
         "cannot write " + no_dir, "lectern_to_file"},
        {"to_file_full", on(three_pages(), [](const document& d) { d.to_file("/dev/full"); }), error_kind::write,
         "write error on /dev/full", "lectern_to_file"},
        {"to_file_nul", on(three_pages(), [with_nul](const document& d) { d.to_file(with_nul); }),
         error_kind::other, "NUL byte in path argument", "lectern_to_file"},
        {"free_to_file_missing", [missing, no_dir] { lectern::to_file(missing, no_dir); }, error_kind::open,
         "cannot open " + missing, "lectern_to_file"},
        {"free_to_file_no_dir", [no_dir] { lectern::to_file(three_pages(), no_dir); }, error_kind::write,
         "cannot write " + no_dir, "lectern_to_file"},
        {"memory_to_file_no_dir",
         [no_dir] {
             // A named string keeps the bytes alive until to_file has returned.
             const std::string bytes = content_of(three_pages());
             document::from_memory(std::as_bytes(std::span(bytes))).to_file(no_dir);
         },
         error_kind::write, "cannot write " + no_dir, "lectern_to_file"},
    };
}

// An exception of another type is not caught here, so it fails the test instead of passing for an
// error of the library.
TEST(CppErrors, EachKindIsRaisedWithTheLibrarysMessage) {
    for (const raised& c : raised_cases()) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only when the call returned normally. This failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const lectern::error& e) {
            EXPECT_EQ(e.kind(), c.kind) << lectern::kind_name(e.kind());
            EXPECT_EQ(e.what(), c.message);
            EXPECT_STREQ(e.function(), c.function);
            // The kind stored in the error must be the one that its own text gives.
            EXPECT_EQ(e.kind(), lectern::kind_of(e.what()));
            EXPECT_EQ(e.code(), c.kind);
            // The binding compiles only if lectern::error derives publicly from
            // std::runtime_error; a handler for the standard type must see the same text.
            const std::runtime_error& as_standard = e;
            EXPECT_STREQ(as_standard.what(), e.what());
        }
    }
}

// The search learns of its failure from the last-error text alone, so a
// failure before it must not be taken for its own.
TEST(CppErrors, AnEarlierFailureIsNotTheSearchs) {
    const lectern::document doc{three_pages()};
    EXPECT_THROW(doc.page(0), lectern::error);
    // Makes sure that an old message is really there; without one, the search below would prove
    // nothing.
    EXPECT_NE(lectern_last_error()[0], '\0');
    EXPECT_NO_THROW(doc.search("zzzz"));
    // A failed constructor is the second source of old text, this time ahead of a search for the
    // empty term, which must count 0 and not throw.
    EXPECT_THROW(lectern::document{(dir() / "cpp-missing.pdf").string()}, lectern::error);
    EXPECT_EQ(doc.search("").count, 0);
}

}  // namespace
