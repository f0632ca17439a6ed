// The command-line program under an address-space limit (ulimit -v), from
// the least limit at which it starts up to one at which the text comes out
// whole. Every run must give the whole text with exit 0, or exit 1 with
// "out of memory" or the loader's own "read error on" / "cannot open":
// never part of the text reported as a success, never a crash. Below that
// least limit the dynamic loader fails (exit 127, or a crash of its own),
// which proves nothing. The sanitizers reserve far more address space than
// any limit tried here, so the test cannot run under them.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lectern.h"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

using lectern::test::fixtures_dir;
using lectern::test::pdf_builder;
using lectern::test::run_result;
using lectern::test::temp_dir;

constexpr long kFirstKib = 1024;
constexpr long kStepKib = 64;
constexpr long kLastKib = 256 * 1024;

// The program run with args, its address space limited to kib KiB. Exit
// 127 when it could not be started (exec or the dynamic loader failed).
run_result run_under_limit(const std::vector<std::string>& args, long kib) {
    return lectern::test::run_cli(args, "", {}, kib);
}

// One page of some 1.6 MB of text from one Flate stream: the text buffers
// and the inflate output grow past their first sizes.
std::string long_page_file() {
    std::string content;
    for (int i = 0; i < 40000; ++i)
        content += "BT /F1 10 Tf 72 " + std::to_string(700 - i % 60 * 10) + " Td (line " + std::to_string(i) +
                   " of the long page) Tj ET\n";
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                "/Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
    b.flate_stream(5, "", content);
    b.root(1);
    return b.write(temp_dir() / "long-page.pdf");
}

TEST(CliAddressLimit, WholeTextOrOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "address-space limits do not work under the sanitizers";
#endif
    long start = kFirstKib;
    while (start <= kLastKib && run_under_limit({"--version"}, start).status != 0) start += kStepKib;
    ASSERT_LE(start, kLastKib) << "the program never started";
    const std::vector<std::string> files = {
        LECTERN_SOURCE_DIR "/samples/lectern-sample.pdf",
        (fixtures_dir() / "cairo-type0.pdf").string(),
        (fixtures_dir() / "ps2pdf-type1.pdf").string(),
        long_page_file(),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const char* text = lectern_extract_all(path.c_str());
        ASSERT_NE(text, nullptr) << lectern_last_error();
        const std::string whole = text;
        lectern_cleanup();
        const std::vector<std::string> refusals = {"lectern: out of memory\n",
                                                   "lectern: read error on " + path + "\n",
                                                   "lectern: cannot open " + path + "\n"};
        int refused = 0;
        long kib = start;
        for (; kib <= kLastKib; kib += kStepKib) {
            SCOPED_TRACE("ulimit -v " + std::to_string(kib));
            const run_result got = run_under_limit({"text", path}, kib);
            if (got.status == 0) {
                EXPECT_EQ(got.out, whole) << "a success with another text";
                EXPECT_EQ(got.err, "");
                break;
            }
            ++refused;
            EXPECT_EQ(got.status, 1) << got.err;
            EXPECT_EQ(got.out, "");
            EXPECT_NE(std::find(refusals.begin(), refusals.end(), got.err), refusals.end()) << got.err;
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_LE(kib, kLastKib) << "no limit tried let the text through";
        // The range is only telling when it holds runs that were refused.
        EXPECT_GT(refused, 0) << "from " << start << " KiB";
        std::printf("[ limits   ] %s: starts at %ld KiB, %d refused, whole from %ld KiB\n", path.c_str(), start,
                    refused, kib);
    }
}

}  // namespace
