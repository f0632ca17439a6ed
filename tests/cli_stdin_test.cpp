// FILE "-" and "-o -": each command reading standard input must answer as it
// does for the same file given by path, with "<stdin>" in its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_builder.h"
#include "test_files.h"

namespace {

using lectern::test::cli_stdin;
using lectern::test::pdf_builder;
using lectern::test::run_cli;
using lectern::test::run_result;
using lectern::test::slurp;
using lectern::test::temp_dir;

// args with every "FILE" replaced by file, and every "OUT" by out.
std::vector<std::string> filled(std::vector<std::string> args, const std::string& file,
                                const std::string& out) {
    // Only whole arguments are replaced, so a search text that merely contains one of the words is
    // left alone. args is taken by value, which lets the same command be filled in again for the
    // next file.
    for (std::string& a : args) {
        if (a == "FILE") a = file;
        if (a == "OUT") a = out;
    }
    return args;
}

// Turns the message of a run by path into the one expected from standard input. path must not be
// empty: find would then match at the same place for ever.
std::string with_stdin_name(std::string text, const std::string& path) {
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at))
        text.replace(at, path.size(), "<stdin>");
    return text;
}

// The run by path supplies the expected status, output and message, so nothing is spelled out
// here. That makes failures count as much as successes: the empty file, the one that is not a PDF
// and the one with no pages must fail in the same way from standard input.
TEST(CliStdin, AnswersAsForTheSamePath) {
    const std::string three =
        pdf_builder::simple_pages({"BT /F1 12 Tf 72 720 Td (First page) Tj ET",
                                   "BT /F1 12 Tf 72 720 Td (Second page) Tj ET",
                                   "BT /F1 12 Tf 72 720 Td (Third page) Tj ET"})
            .write(temp_dir() / "stdin-three.pdf");
    const std::string no_pages =
        pdf_builder()
            .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
            .object(2, "<< /Type /Pages /Kids [] /Count 0 >>")
            .root(1)
            .write(temp_dir() / "stdin-no-pages.pdf");
    const std::string empty = lectern::test::temp_file("stdin-empty.pdf", "");
    const std::string not_pdf = lectern::test::temp_file("stdin-not.pdf", "hello\n");
    const std::string sample = LECTERN_SOURCE_DIR "/samples/lectern-sample.pdf";

    // "--page 9" lies beyond the three-page file, and "--" ends the options, after which "-" must
    // still mean standard input.
    const std::vector<std::vector<std::string>> commands = {
        {"pages", "FILE"},
        {"text", "FILE"},
        {"text", "FILE", "--page", "2"},
        {"text", "--page", "9", "FILE"},
        {"text", "FILE", "--pages", "3,1-2"},
        {"text", "FILE", "--pages", "2-", "-o", "OUT"},
        {"text", "FILE", "-o", "OUT"},
        {"search", "FILE", "second PAGE"},
        {"text", "--", "FILE"},
    };
    for (const std::string& file : {three, no_pages, empty, not_pdf, sample}) {
        const std::string bytes = slurp(file);
        for (const auto& cmd : commands) {
            const std::string out_path = (temp_dir() / "stdin-by-path.txt").string();
            const std::string out_stdin = (temp_dir() / "stdin-by-stdin.txt").string();
            // Both outputs are removed before the run, so a command that writes nothing cannot be
            // judged by a file left from the command before.
            std::filesystem::remove(out_path);
            std::filesystem::remove(out_stdin);
            const run_result want = run_cli(filled(cmd, file, out_path));
            const std::string want_out = slurp(out_path);
            // A pipe cannot be rewound or asked for its size, while a redirected file can, so each
            // command is tried with both.
            for (const cli_stdin& in : {cli_stdin{cli_stdin::pipe, bytes}, cli_stdin{cli_stdin::file, file}}) {
                const std::string how = cmd[0] + " " + cmd[1] + " " + file +
                                        (in.how == cli_stdin::pipe ? " | " : " < ");
                const run_result got = run_cli(filled(cmd, "-", out_stdin), "", in);
                EXPECT_EQ(got.status, want.status) << how << got.err;
                EXPECT_EQ(got.out, want.out) << how;
                EXPECT_EQ(got.err, with_stdin_name(want.err, file)) << how;
                // No path under /proc may appear in place of "<stdin>", whatever way the input is
                // reached inside the program.
                EXPECT_EQ(got.err.find("/proc/"), std::string::npos) << how << got.err;
                EXPECT_EQ(slurp(out_stdin), want_out) << how;
                // Cleared between the two kinds of input, or the second could pass on what the
                // first had written.
                std::filesystem::remove(out_stdin);
            }
        }
    }
}

TEST(CliStdin, MessagesNameStdin) {
    // A pipe closed without a byte and, below, /dev/null both read as empty input. That is told
    // apart from input that cannot be read, which gets "read error".
    const run_result empty = run_cli({"text", "-"}, "", {cli_stdin::pipe, ""});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "lectern: empty input file: <stdin>\n");

    const run_result dev_null = run_cli({"pages", "-"}, "", {cli_stdin::file, "/dev/null"});
    EXPECT_EQ(dev_null.err, "lectern: empty input file: <stdin>\n");

    // A directory opens but cannot be read; a closed stdin must not be
    // mistaken for the in-memory file that would take its number.
    for (const cli_stdin& in : {cli_stdin{cli_stdin::file, temp_dir().string()}, cli_stdin{cli_stdin::closed, ""}}) {
        const run_result unreadable = run_cli({"pages", "-"}, "", in);
        EXPECT_EQ(unreadable.status, 1) << in.what;
        EXPECT_EQ(unreadable.err, "lectern: read error on <stdin>\n") << in.what;
    }
}

TEST(CliStdout, DashOutIsStandardOutput) {
    const std::string f = LECTERN_SOURCE_DIR "/samples/lectern-sample.pdf";
    const std::vector<std::vector<std::string>> rows = {
        {"text", f},
        {"text", f, "--page", "2"},
        {"text", f, "--pages", "2,1"},
    };
    for (const auto& args : rows) {
        const run_result want = run_cli(args);
        ASSERT_EQ(want.status, 0) << want.err;
        std::vector<std::string> dashed = args;
        // Goes in right after "text", ahead of FILE, giving for example: text -o - FILE --page 2.
        dashed.insert(dashed.begin() + 1, {"-o", "-"});
        const run_result got = run_cli(dashed);
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, want.out) << args.back();
        // A program that took "-" for a file name would create it in the working directory, and
        // the output comparison alone would not say why the text was missing.
        EXPECT_FALSE(std::filesystem::exists("-"));

        // Leaves out only the write failure; the comparison above has been made for this row by
        // now.
        if (!std::filesystem::exists("/dev/full")) continue;
        // Asking for standard output by name must report a failed write just as the default does,
        // under the name "standard output" and not "-".
        const run_result full = run_cli(dashed, "/dev/full");
        EXPECT_EQ(full.status, 1) << args.back();
        EXPECT_EQ(full.err, "lectern: write error on standard output\n") << args.back();
    }
}

}  // namespace
