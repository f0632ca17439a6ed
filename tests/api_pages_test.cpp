// lectern_page_count and the last-error state rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "filters/inflate.h"
#include "lectern.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_file;

// Each row is written to its own file and gives the count wanted and the message wanted, where
// "%s" stands for the path, known only once the file exists. The -1 rows go from a tree that reads
// but holds no page, through a /Kids entry naming an object that does not exist, to input with no
// PDF objects at all.
TEST(ApiPages, CountsAndMessages) {
    const std::string cat = "<< /Type /Catalog /Pages 2 0 R >>";
    struct row { std::string name, bytes; int want; std::string message; } rows[] = {
        {"three pages", pdf_builder::simple_pages({"a", "b", "c"}).build(), 3, ""},
        {"no pages", pdf_builder().object(1, cat).object(2, "<< /Type /Pages /Kids [] >>").root(1).build(), -1,
         "no pages found in %s"},
        {"broken tree", pdf_builder().object(1, cat).object(2, "<< /Type /Pages /Kids [7 0 R] >>").root(1).build(), -1,
         "broken page tree in %s"},
        {"not a PDF", "hello\n", -1, "no PDF objects found \xE2\x80\x94 not a PDF: %s"},
        {"empty", "", -1, "empty input file: %s"},
        {"encrypted", pdf_builder::simple_pages({"a"}).trailer_extra("/Encrypt 9 0 R").build(), -1,
         "encrypted PDFs are not supported: %s"},
    };
    int k = 0;
    for (const row& r : rows) {
        const std::string path = temp_file("count-" + std::to_string(k++) + ".pdf", r.bytes);
        // A successful count leaves the last error alone, so the "three pages" row can only expect
        // "" because init clears the message first.
        lectern_init();
        EXPECT_EQ(lectern_page_count(path.c_str()), r.want) << r.name;
        std::string want = r.message;
        // The message is matched whole, path included. The empty message of the successful row has
        // no "%s" and stays as it is.
        if (const auto at = want.find("%s"); at != std::string::npos) want.replace(at, 2, path);
        EXPECT_EQ(std::string(lectern_last_error()), want) << r.name;
    }
    EXPECT_EQ(lectern_page_count(nullptr), -1);
    EXPECT_STREQ(lectern_last_error(), "NULL path argument");
    // Nothing creates this file, so the open itself fails, unlike the "empty" row, whose file
    // opens and has no bytes.
    const std::string missing = (lectern::test::temp_dir() / "no-such.pdf").string();
    EXPECT_EQ(lectern_page_count(missing.c_str()), -1);
    EXPECT_EQ(std::string(lectern_last_error()), "cannot open " + missing);
}

TEST(ApiPages, SuccessKeepsTheOldMessage) {
    const std::string good = temp_file("keep.pdf", pdf_builder::simple_pages({"a"}).build());
    // Puts a known message in place, so a success that cleared or replaced it would show two lines
    // down.
    EXPECT_EQ(lectern_page_count(nullptr), -1);
    EXPECT_EQ(lectern_page_count(good.c_str()), 1);
    EXPECT_STREQ(lectern_last_error(), "NULL path argument");
    EXPECT_EQ(lectern_init(), 1);
    EXPECT_STREQ(lectern_last_error(), "");
    // Sets a message again, or the check after cleanup would pass on the text init had already
    // cleared.
    EXPECT_EQ(lectern_page_count(nullptr), -1);
    lectern_cleanup();
    EXPECT_STREQ(lectern_last_error(), "");
    lectern_cleanup();  // twice in a row, and with no text ever returned
    EXPECT_STREQ(lectern_last_error(), "");
    // Counting works after cleanup without another init.
    EXPECT_EQ(lectern_page_count(good.c_str()), 1);
}

TEST(ApiPages, LongMessageIsCutAt1023Bytes) {
    // The path has 13 + 2000 + 4 = 2017 bytes, so with the 12 of "cannot open " the full message
    // would be 2029. The cut leaves 998 of the p's and drops ".pdf".
    const std::string path = "/nonexistent/" + std::string(2000, 'p') + ".pdf";
    EXPECT_EQ(lectern_page_count(path.c_str()), -1);
    const std::string got = lectern_last_error();
    EXPECT_EQ(got.size(), 1023u);
    EXPECT_EQ(got, ("cannot open " + path).substr(0, 1023));
}

TEST(ApiPagesDeathTest, LastErrorIsEmptyInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-executes: fresh library state
    // The child's exit code carries the answer back: 0 for a non-null pointer to an empty string,
    // 1 otherwise. The pointer is tested before its first byte is read.
    EXPECT_EXIT(std::exit(lectern_last_error() && lectern_last_error()[0] == '\0' ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

std::string fixture(const char* name) { return std::string(LECTERN_SOURCE_DIR) + "/tests/fixtures/" + name; }

// Without the inflate decoder, compressed object streams stay unread.
bool inflate_available() {
    // Compresses three bytes and decodes them again, so the answer comes from running the decoder
    // rather than from a build flag. Only the status counts; 16 bytes of output are ample for
    // "abc".
    const std::string z = lectern::test::zlib_compress("abc");
    std::uint8_t out[16];
    std::int64_t produced = 0;
    return lectern::inflate_decode(reinterpret_cast<const std::uint8_t*>(z.data()),
                                   static_cast<std::int64_t>(z.size()), out, sizeof out,
                                   &produced) == lectern::inflate_status::done;
}

TEST(ApiPagesFixtures, RealProducerFiles) {
    // These rows run whether or not the inflate decoder is there, so neither file may depend on
    // it. Files that do belong in CompressedObjectStreams below.
    struct row { const char* file; int want; } rows[] = {
        {"doc_three_pages.pdf", 3},
        {"doc_three_pages_objstm_raw.pdf", 3},
    };
    for (const row& r : rows) {
        const std::string p = fixture(r.file);
        EXPECT_EQ(lectern_page_count(p.c_str()), r.want) << r.file << ": " << lectern_last_error();
    }
    const std::string enc = fixture("doc_three_pages_aes256.pdf");
    EXPECT_EQ(lectern_page_count(enc.c_str()), -1);
    EXPECT_EQ(std::string(lectern_last_error()), "encrypted PDFs are not supported: " + enc);
}

TEST(ApiPagesFixtures, CompressedObjectStreams) {
    // GTEST_SKIP returns from the test, so the count below is only tried where the decoder works.
    if (!inflate_available()) GTEST_SKIP() << "inflate decoder not built in";
    const std::string p = fixture("doc_three_pages_objstm.pdf");
    EXPECT_EQ(lectern_page_count(p.c_str()), 3) << lectern_last_error();
}

}  // namespace
