// The CLI's text and search commands end to end, run as a child process on
// the real-producer fixtures, against their expected texts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_builder.h"

namespace {

using lectern::test::temp_dir;

const std::filesystem::path kFixtures = std::filesystem::path(LECTERN_SOURCE_DIR) / "tests" / "fixtures";

std::string slurp(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct outcome {
    int status = -1;
    std::string out, err;
};

// Runs the CLI with stdout and stderr captured in files.
outcome run(std::vector<std::string> args) {
    static int serial = 0;
    const std::string tag = "cli-text-" + std::to_string(serial++);
    const std::string out_path = (temp_dir() / (tag + ".out")).string();
    const std::string err_path = (temp_dir() / (tag + ".err")).string();
    std::string prog = LECTERN_CLI;
    std::vector<char*> argv{prog.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    outcome r;
    int ws = 0;
    if (pid > 0 && waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}

std::string fixture(const char* name) { return (kFixtures / name).string(); }

TEST(CliText, TextCommands) {
    const std::string pdf = fixture("reportlab-std14.pdf");
    const std::string all = slurp(kFixtures / "reportlab-std14.txt");
    const std::string page2 = all.substr(all.find('\f') + 1, all.rfind('\f') - all.find('\f') - 1);

    outcome r = run({"text", pdf});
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
    outcome r = run({"search", pdf, "Second Page"});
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
        const outcome r = run(rw.args);
        EXPECT_EQ(r.status, 1) << rw.args[1];
        EXPECT_EQ(r.err, rw.err) << rw.args[1];
        EXPECT_EQ(r.out, "") << rw.args[1];
    }
}

}  // namespace
