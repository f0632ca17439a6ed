// Trailer facts: the Root number and the Encrypt flag along the chain of
// cross-reference sections.
#include <gtest/gtest.h>

#include <string>

#include "doc_test_helpers.h"
#include "load/steps.h"

namespace lectern {
namespace {

using test::loaded_doc;
using test::pdf_builder;

// A root of -1 is the expected value wherever no Root number is to be found.
struct facts { std::int64_t root; int encrypted; };

// Takes the bytes by value because the document needs a mutable pointer. It only borrows the
// string's buffer, so it must not go to doc_free, and the facts are copied out before the string
// dies.
facts trailer_facts(std::string bytes) {
    document doc;
    doc.data = reinterpret_cast<std::uint8_t*>(bytes.data());
    doc.len = static_cast<std::int64_t>(bytes.size());
    read_trailer_facts(&doc);
    return {doc.root_num, doc.encrypted};
}

// The offset counts from the first byte of the whole file, so each caller has to know the length
// of everything it puts before the section.
std::string at(std::size_t offset) { return "startxref\n" + std::to_string(offset) + "\n%%EOF\n"; }

TEST(DocTrailer, ClassicSections) {
    const std::string body = "%PDF-1.4\n1 0 obj << >> endobj\n";
    // The section follows the body directly, so x is 30, the offset of its "xref". The row with a
    // trailer before the section uses x + 41 because that extra line is 41 bytes long.
    const std::size_t x = body.size();
    // Within a classic section the last Root that has a number wins, and one without a number is
    // passed over. The search stops at startxref, so a Root written after it does not count.
    struct row { std::string name, file; facts want; } rows[] = {
        {"one trailer", body + "xref\n0 1\ntrailer\n<< /Root 4 0 R >>\n" + at(x), {4, 0}},
        {"two trailers: the later Root stands",
         body + "xref\ntrailer << /Root 4 0 R >>\ntrailer << /Size 3 /Root 6 0 R >>\n" + at(x), {6, 0}},
        {"a later trailer without Root keeps the earlier",
         body + "xref\ntrailer << /Root 4 0 R >>\ntrailer << /Size 3 >>\n" + at(x), {4, 0}},
        {"first Root without number: the next one counts",
         body + "xref\ntrailer << /Root /X /Root 8 0 R >>\n" + at(x), {8, 0}},
        {"Root of the range only", body + "xref\ntrailer << /Size 1 >>\n" + at(x) + "/Root 9 0 R", {-1, 0}},
        {"trailer without dictionary", body + "xref\ntrailer /Root 4 0 R\n" + at(x), {-1, 0}},
        {"Encrypt", body + "xref\ntrailer << /Root 1 0 R /Encrypt 5 0 R >>\n" + at(x), {1, 1}},
        {"EncryptMetadata alone", body + "xref\ntrailer << /Root 1 0 R /EncryptMetadata false >>\n" + at(x), {1, 0}},
        {"trailers before the section are not read",
         body + "trailer << /Root 2 0 R /Encrypt 1 0 R >>\n" +
             "xref\ntrailer << /Root 3 0 R >>\n" + at(x + 41), {3, 0}},
        {"no startxref", body + "xref\ntrailer << /Root 4 0 R /Encrypt 5 0 R >>\n", {-1, 0}},
        {"startxref beyond the file", body + "xref\ntrailer << /Root 4 0 R >>\n" + at(100000), {-1, 0}},
        {"negative startxref", body + "xref\ntrailer << /Root 4 0 R >>\nstartxref\n-5\n", {-1, 0}},
        {"startxref pointing at other bytes", body + "xref\ntrailer << /Root 4 0 R >>\n" + at(1), {-1, 0}},
        {"only the last startxref counts",
         body + "xref\ntrailer << /Root 4 0 R >>\n" + at(x) + at(1), {-1, 0}},
    };
    for (const row& r : rows) {
        const facts got = trailer_facts(r.file);
        EXPECT_EQ(got.root, r.want.root) << r.name;
        EXPECT_EQ(got.encrypted, r.want.encrypted) << r.name;
    }
    // A startxref value equal to the file's length is outside it.
    std::string f = body + "xref\ntrailer << /Root 4 0 R >>\nstartxref\n";
    // n is 71 here, so the value written is 75 and the tail has to be exactly 4 bytes long.
    const std::size_t n = f.size();
    std::string tail = std::to_string(n + 4) + "\n";
    // "75" and its newline take 3 bytes, which leaves one space of padding. The number may have at
    // most three digits: with a fourth, the unsigned subtraction would wrap to a huge count.
    tail += std::string(n + 4 - n - tail.size(), ' ');
    EXPECT_EQ((f + tail).size(), n + 4);
    EXPECT_EQ(trailer_facts(f + tail).root, -1);
}

// An xref stream object "num 0 obj << dict >> stream ... endstream endobj".
std::string xref_stream(int num, const std::string& dict) {
    // The text starts with the object number, so the offset at which it is appended serves
    // directly as a startxref or Prev value. The data is two filler bytes, as these cases depend
    // on the dictionary alone.
    return std::to_string(num) + " 0 obj\n<< /Type /XRef " + dict + " >>\nstream\nxx\nendstream\nendobj\n";
}

TEST(DocTrailer, CrossReferenceStreamChains) {
    const std::string head = "%PDF-1.5\n1 0 obj << >> endobj\n";
    const std::size_t a = head.size();
    const std::string s1 = xref_stream(20, "/Root 3 0 R");
    // a is 30 and s1 is 66 bytes long, so an object appended after s1 starts at 96. In the Prev
    // rows startxref 96 leads to object 21, whose Prev 30 leads back to object 20.
    const std::size_t b = a + s1.size();
    // Unlike in a classic section, the first Root met stands here, even one without a number. The
    // walk still has to go on after finding it, since an older section can set the Encrypt flag,
    // and it has to end when Prev leads back to a section already read.
    struct row { std::string name, file; facts want; } rows[] = {
        {"single stream", head + s1 + at(a), {3, 0}},
        {"Prev chain: the first Root stands",
         head + s1 + xref_stream(21, "/Prev " + std::to_string(a) + " /Root 5 0 R") + at(b), {5, 0}},
        {"Prev chain: Root from an older section",
         head + s1 + xref_stream(21, "/Prev " + std::to_string(a)) + at(b), {3, 0}},
        {"Encrypt in an older section",
         head + xref_stream(20, "/Encrypt 9 0 R") + xref_stream(21, "/Prev " + std::to_string(a) + " /Root 5 0 R") +
             at(a + xref_stream(20, "/Encrypt 9 0 R").size()), {5, 1}},
        {"Prev pointing at itself ends",
         head + xref_stream(20, "/Prev " + std::to_string(a) + " /Root 3 0 R") + at(a), {3, 0}},
        {"Prev outside the file ends the walk",
         head + s1 + xref_stream(21, "/Prev 999999") + at(b), {-1, 0}},
        {"first Root without number is final",
         head + xref_stream(20, "/Root /X /Root 4 0 R") + at(a), {-1, 0}},
        {"header without generation", head + "20 obj << /Root 6 0 R >> stream\nendstream endobj\n" + at(a), {6, 0}},
        {"not an object header", head + "20 0 xbj << /Root 6 0 R >>\n" + at(a), {-1, 0}},
        {"dictionary without stream keyword runs to the end",
         head + "20 0 obj << /Size 2 >> endobj\n/Root 7 0 R\n" + at(a), {7, 0}},
    };
    for (const row& r : rows) {
        const facts got = trailer_facts(r.file);
        EXPECT_EQ(got.root, r.want.root) << r.name;
        EXPECT_EQ(got.encrypted, r.want.encrypted) << r.name;
    }
}

TEST(DocTrailer, HybridFileTakesClassicRoot) {
    const std::string head = "%PDF-1.5\n1 0 obj << >> endobj\n";
    const std::size_t x = head.size();
    const std::string classic = "xref\n0 1\ntrailer\n<< /Root 8 0 R >>\n";
    const std::size_t s = x + classic.size();
    // startxref is 65, the stream object with Root 3, and its Prev of 30 leads to the classic
    // section with Root 8. Between two streams the first Root would stand; a classic trailer
    // reached later replaces it.
    const std::string file = head + classic + xref_stream(30, "/Root 3 0 R /Prev " + std::to_string(x)) + at(s);
    EXPECT_EQ(trailer_facts(file).root, 8);
}

TEST(DocTrailer, EncryptedFilesAreRefusedAfterTheScan) {
    // From here on the files go through the whole loader, so the flag has to turn into a failed
    // load whose message names the path.
    loaded_doc classic(pdf_builder::simple_pages({"x"}).trailer_extra("/Encrypt 5 0 R").build());
    EXPECT_EQ(classic.rc, -1);
    EXPECT_EQ(classic.error(), "encrypted PDFs are not supported: " + classic.path);

    // This key begins with the same letters as Encrypt, so a plain prefix match would refuse the
    // file.
    loaded_doc metadata(pdf_builder::simple_pages({"x"}).trailer_extra("/EncryptMetadata false").build());
    EXPECT_EQ(metadata.rc, 0) << metadata.error();

    // Without startxref the trailer is never read.
    loaded_doc unread(pdf_builder::simple_pages({"x"}).trailer_extra("/Encrypt 5 0 R").no_xref().build());
    EXPECT_EQ(unread.rc, 0) << unread.error();
    // The load succeeds with no Root number at all, so the one page has to be found without the
    // trailer's help.
    EXPECT_EQ(unread.doc.root_num, -1);
    EXPECT_EQ(unread.doc.pages.count, 1);
}

}  // namespace
}  // namespace lectern
