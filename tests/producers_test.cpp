// Files made by real producers (tools/make_fixtures.sh), each checked in
// beside the text it must give (the .txt of the same name, written from the
// producer's input). The files cover standard-14 fonts with WinAnsi text,
// compressed and uncompressed content, text objects with T* and quote
// operators, an embedded Type 1 subset, an embedded TrueType subset with a
// ToUnicode map, and a Type0 (Identity-H) font beside a WinAnsi TrueType one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lectern.h"
#include "test_files.h"

namespace {

const std::filesystem::path kFixtures = lectern::test::fixtures_dir();
using lectern::test::slurp;

std::vector<std::string> split_pages(const std::string& all) {
    std::vector<std::string> pages(1);
    for (char c : all) {
        if (c == '\f')
            pages.emplace_back();
        else
            pages.back() += c;
    }
    return pages;
}

// The producers' files, and qpdf's rewrites of them with object streams and a
// cross-reference stream (tools/make_qpdf_fixtures.sh), which must give the
// same text as the files they were made from.
TEST(Producers, FixturesGiveTheirText) {
    const std::vector<std::string> names = {"reportlab-std14", "reportlab-std14-flate",
                                            "reportlab-truetype", "ps2pdf-type1", "cairo-type0"};
    std::vector<std::pair<std::string, std::string>> files;  // (pdf, expected text)
    for (const std::string& name : names) {
        files.emplace_back(name + ".pdf", name + ".txt");
        files.emplace_back(name + "-objstm.pdf", name + ".txt");
    }
    for (const auto& [file, text] : files) {
        const std::string& name = file;
        const std::string pdf = (kFixtures / file).string();
        const std::string want = slurp(kFixtures / text);
        ASSERT_FALSE(want.empty()) << name;
        const std::vector<std::string> pages = split_pages(want);

        EXPECT_EQ(lectern_page_count(pdf.c_str()), static_cast<int>(pages.size())) << name;
        const char* all = lectern_extract_all(pdf.c_str());
        ASSERT_NE(all, nullptr) << name << ": " << lectern_last_error();
        EXPECT_EQ(std::string(all), want) << name;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const char* one = lectern_extract_page(pdf.c_str(), static_cast<int>(p + 1));
            ASSERT_NE(one, nullptr) << name << " page " << p + 1;
            EXPECT_EQ(std::string(one), pages[p]) << name << " page " << p + 1;
        }
    }
}

TEST(Producers, EncryptedRewritesAreRefused) {
    for (const char* name : {"reportlab-std14-aes256.pdf", "reportlab-std14-rc4.pdf"}) {
        const std::string pdf = (kFixtures / name).string();
        const std::string message = "encrypted PDFs are not supported: " + pdf;
        EXPECT_EQ(lectern_page_count(pdf.c_str()), -1) << name;
        EXPECT_EQ(lectern_last_error(), message);
        EXPECT_EQ(lectern_extract_all(pdf.c_str()), nullptr) << name;
        EXPECT_EQ(lectern_last_error(), message);
    }
}

TEST(Producers, SearchFindsWordsAcrossLines) {
    const std::string pdf = (kFixtures / "reportlab-std14.pdf").string();
    EXPECT_STREQ(lectern_search(pdf.c_str(), "ONE LINE times roman"),
                 R"({"found":true,"pages":[1],"count":1})");
    EXPECT_STREQ(lectern_search(pdf.c_str(), "line"), R"({"found":true,"pages":[1,2],"count":2})");
    const std::string tt = (kFixtures / "reportlab-truetype.pdf").string();
    EXPECT_STREQ(lectern_search(tt.c_str(), "\xc5\x81\xc3\xb3" "d\xc5\xba"),
                 R"({"found":true,"pages":[1],"count":1})");
}

}  // namespace
