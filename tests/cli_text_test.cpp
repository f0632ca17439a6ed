// The CLI's text and search commands end to end, run as a child process on
// the real-producer fixtures, against their expected texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf_builder.h"
#include "test_files.h"

namespace {

using lectern::test::run_cli;
using lectern::test::run_result;
using lectern::test::slurp;
using lectern::test::temp_dir;

const std::filesystem::path kFixtures = lectern::test::fixtures_dir();

run_result run(const std::vector<std::string>& args) { return run_cli(args); }

std::string fixture(const char* name) { return (kFixtures / name).string(); }

TEST(CliText, TextCommands) {
    const std::string pdf = fixture("reportlab-std14.pdf");
    const std::string all = slurp(kFixtures / "reportlab-std14.txt");
    const std::string page2 = all.substr(all.find('\f') + 1, all.rfind('\f') - all.find('\f') - 1);

    run_result r = run({"text", pdf});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, all);

    r = run({"text", pdf, "--page", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, page2);

    const std::string out = (temp_dir() / "cli-text-o.txt").string();
    r = run({"text", pdf, "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(out), all);
}

TEST(CliText, SearchCommand) {
    const std::string pdf = fixture("reportlab-std14.pdf");
    run_result r = run({"search", pdf, "Second Page"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"found\":true,\"pages\":[2],\"count\":1}\n");
    r = run({"search", pdf, "nowhere"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"found\":false,\"pages\":[],\"count\":0}\n");
}

TEST(CliText, FailuresExitOneWithTheMessage) {
    const std::string pdf = fixture("reportlab-std14.pdf");
    const std::string missing = (temp_dir() / "cli-missing.pdf").string();
    struct row {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<row> rows = {
        {{"text", missing}, "lectern: cannot open " + missing + "\n"},
        {{"text", pdf, "--page", "4"}, "lectern: page 4 out of range (document has 3 pages)\n"},
        {{"text", pdf, "-o", (temp_dir() / "no-dir" / "x.txt").string()},
         "lectern: cannot write " + (temp_dir() / "no-dir" / "x.txt").string() + "\n"},
        {{"text", pdf, "-o", "/dev/full"}, "lectern: write error on /dev/full\n"},
        {{"search", missing, "term"}, "lectern: cannot open " + missing + "\n"},
    };
    for (const row& rw : rows) {
        const run_result r = run(rw.args);
        EXPECT_EQ(r.status, 1) << rw.args[1];
        EXPECT_EQ(r.err, rw.err) << rw.args[1];
        EXPECT_EQ(r.out, "") << rw.args[1];
    }
}

}  // namespace
