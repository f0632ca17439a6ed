// The command-line program, run as a separate process. Where a command's
// answer depends on the library, the library itself (linked into this test
// program) is the oracle, so these tests hold whatever the extractor gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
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

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + ("'" + a + "'");
    return s;
}

std::string three_page_file() {
    static const std::string path =
        pdf_builder::simple_pages({"BT /F1 12 Tf 72 720 Td (First page) Tj ET",
                                   "BT /F1 12 Tf 72 720 Td (Second page) Tj ET",
                                   "BT /F1 12 Tf 72 720 Td (Third page) Tj ET"})
            .write(temp_dir() / "three.pdf");
    return path;
}

TEST(Cli, HelpAndVersionGoToStdout) {
    const run_result help = run_cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: lectern pages FILE\n", 0), 0u) << help.out;
    for (const char* word : {"text FILE --page N", "--pages LIST", "-o OUT", "search FILE TERM", "lectern(1)"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run_cli({"-h"}).out, help.out);
    // Asked for after a command, among its arguments, it is the same help.
    const std::string f = three_page_file();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"text", "--help"}, {"pages", f, "--help"}, {"search", "-h"},
          {"text", f, "--page", "1", "--help"}, {"text", "--pages", "9-", "-h", f}, {"--help", "extra"}}) {
        const run_result again = run_cli(args);
        EXPECT_EQ(again.status, 0) << joined(args);
        EXPECT_EQ(again.out, help.out) << joined(args);
        EXPECT_EQ(again.err, "") << joined(args);
    }
    // After "--" it is a file name.
    EXPECT_EQ(run_cli({"pages", "--", "--help"}).err, "lectern: cannot open --help\n");

    const run_result version = run_cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lectern " LECTERN_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(Cli, UsageErrorsExitTwoWithUsageOnStderr) {
    const std::string f = three_page_file();
    struct row {
        std::vector<std::string> args;
        const char* problem;
    };
    const row rows[] = {
        {{}, "missing command"},
        {{"frobnicate", f}, "unknown command 'frobnicate'"},
        {{"--version", "extra"}, "unknown command '--version'"},
        {{"pages"}, "missing argument for 'pages'"},
        {{"pages", f, f}, "unexpected argument"},
        {{"pages", "--page", "1", f}, "unknown option '--page'"},
        {{"text"}, "missing argument for 'text'"},
        {{"text", f, "--page"}, "--page needs a number"},
        {{"text", f, "--page", "two"}, "bad page number 'two': not a page number"},
        {{"text", f, "--page", "x"}, "bad page number 'x': not a page number"},
        {{"text", f, "--page", "1x"}, "bad page number '1x'"},
        {{"text", f, "--page", ""}, "bad page number ''"},
        {{"text", f, "--page", "99999999999"}, "bad page number '99999999999': not a page number"},
        {{"text", f, "--page", "0"}, "bad page number '0': pages start at 1"},
        {{"text", f, "--page", "-3"}, "bad page number '-3': pages start at 1"},
        {{"text", f, "--page", "1", "--page", "2"}, "--page given twice"},
        {{"text", f, "-o"}, "-o needs a file name"},
        {{"text", f, "-o", ""}, "-o needs a file name"},
        {{"text", f, "--page", "1", "-o", "out.txt"}, "cannot be combined"},
        {{"pages", f, "--pages", "1"}, "unknown option '--pages'"},
        {{"search", f, "t", "-o", "-"}, "unknown option '-o'"},
        {{"text", f, "--pages"}, "--pages needs a list"},
        {{"text", f, "--pages", "1", "--pages", "2"}, "--pages given twice"},
        {{"text", f, "--page", "1", "--pages", "2"}, "--page and --pages cannot be combined"},
        {{"text", f, "-o", "-", "-o", "out.txt"}, "-o given twice"},
        {{"search", f}, "missing argument for 'search'"},
        {{"search", f, "a", "b"}, "unexpected argument 'b'"},
    };
    for (const row& r : rows) {
        const run_result got = run_cli(r.args);
        EXPECT_EQ(got.status, 2) << joined(r.args);
        EXPECT_EQ(got.out, "") << joined(r.args);
        EXPECT_EQ(got.err.rfind("lectern: ", 0), 0u) << joined(r.args) << "\n" << got.err;
        EXPECT_NE(got.err.find(r.problem), std::string::npos) << joined(r.args) << "\n" << got.err;
        EXPECT_NE(got.err.find("usage: lectern pages FILE"), std::string::npos) << joined(r.args);
    }
}

TEST(Cli, LibraryFailuresExitOneWithTheLastError) {
    const std::string missing = (temp_dir() / "no-such.pdf").string();
    const std::string expected = "lectern: cannot open " + missing + "\n";
    const std::vector<std::vector<std::string>> rows = {
        {"pages", missing},
        {"text", missing},
        {"text", missing, "--page", "1"},
        {"text", missing, "-o", (temp_dir() / "never-written.txt").string()},
        {"search", missing, "term"},
        {"text", "--", missing},
    };
    for (const auto& args : rows) {
        const run_result got = run_cli(args);
        EXPECT_EQ(got.status, 1) << joined(args);
        EXPECT_EQ(got.out, "") << joined(args);
        EXPECT_EQ(got.err, expected) << joined(args);
    }
    EXPECT_FALSE(std::filesystem::exists(temp_dir() / "never-written.txt"));

    // A FIFO without a writer is refused at once, not waited on.
    const std::string fifo = (temp_dir() / "cli-fifo.pdf").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const run_result piped = run_cli({"pages", fifo});
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "lectern: read error on " + fifo + "\n");
}

TEST(Cli, PagesPrintsTheCount) {
    const run_result got = run_cli({"pages", three_page_file()});
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "3\n");
}

// Each text-giving command prints exactly what the library returns, or
// fails exactly as the library does.
TEST(Cli, TextAndSearchMirrorTheLibrary) {
    const std::string f = three_page_file();
    struct row {
        std::vector<std::string> args;
        const char* (*call)(const std::string&);
        const char* suffix;
    };
    const row rows[] = {
        {{"text", f}, [](const std::string& p) { return lectern_extract_all(p.c_str()); }, ""},
        {{"text", "--page", "2", f}, [](const std::string& p) { return lectern_extract_page(p.c_str(), 2); }, ""},
        {{"text", f, "--page", "4"}, [](const std::string& p) { return lectern_extract_page(p.c_str(), 4); }, ""},
        {{"search", f, "SECOND page"}, [](const std::string& p) { return lectern_search(p.c_str(), "SECOND page"); }, "\n"},
        {{"search", f, ""}, [](const std::string& p) { return lectern_search(p.c_str(), ""); }, "\n"},
    };
    for (const row& r : rows) {
        lectern_init();
        const char* want = r.call(f);
        const run_result got = run_cli(r.args);
        if (want && lectern_last_error()[0] == '\0') {
            EXPECT_EQ(got.status, 0) << joined(r.args) << "\n" << got.err;
            EXPECT_EQ(got.out, std::string(want) + r.suffix) << joined(r.args);
            EXPECT_EQ(got.err, "") << joined(r.args);
        } else {
            EXPECT_EQ(got.status, 1) << joined(r.args);
            EXPECT_EQ(got.out, "") << joined(r.args);
            EXPECT_EQ(got.err, "lectern: " + std::string(lectern_last_error()) + "\n") << joined(r.args);
        }
    }
    lectern_cleanup();
}

TEST(Cli, OutputFileHoldsTheWholeText) {
    const std::string f = three_page_file();
    const std::string out = (temp_dir() / "three.txt").string();
    const run_result got = run_cli({"text", f, "-o", out});
    const char* want = lectern_extract_all(f.c_str());
    if (want) {
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(slurp(out), want);
    } else {
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, "lectern: " + std::string(lectern_last_error()) + "\n");
    }
    lectern_cleanup();
}

// The README's sample, written by ReportLab: two pages of WinAnsi text in
// ASCII85+Flate content streams.
TEST(Cli, ReadsTheReadmeSample) {
    const std::string sample = LECTERN_SOURCE_DIR "/samples/lectern-sample.pdf";
    const run_result pages = run_cli({"pages", sample});
    EXPECT_EQ(pages.status, 0) << pages.err;
    EXPECT_EQ(pages.out, "2\n");

    const run_result text = run_cli({"text", sample});
    EXPECT_EQ(text.status, 0) << text.err;
    for (const char* line : {"A short sample for lectern",
                             "lectern reads PDF files and gives back their text as UTF-8.",
                             "Accented letters such as caf\u00e9, na\u00efve and \u00e9t\u00e9",
                             "the dash \u2014 and \u201cquotes\u201d.", "Second page"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\f'), 1) << text.out;
    EXPECT_LT(text.out.find("quotes"), text.out.find('\f'));
    EXPECT_GT(text.out.find("Second page"), text.out.find('\f'));

    const run_result search = run_cli({"search", sample, "FORM  FEED"});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.out, "{\"found\":true,\"pages\":[2],\"count\":1}\n");
}

TEST(Cli, FullStdoutIsAFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const run_result got = run_cli({"--version"}, "/dev/full");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "lectern: write error on standard output\n");
}

}  // namespace
