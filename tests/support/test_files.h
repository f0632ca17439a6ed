// Small helpers shared by the tests that read files and run the CLI.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_builder.h"

namespace lectern::test {

// The checked-in fixtures of tests/fixtures/.
inline std::filesystem::path fixtures_dir() {
    return std::filesystem::path(LECTERN_SOURCE_DIR) / "tests" / "fixtures";
}

// The whole file, or "" when it cannot be read.
inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct run_result {
    int status = -1;  // exit code, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// What the child reads as standard input: what the test program has, a
// file opened on it, bytes written into a pipe (which, unlike a file, can be
// read only once), or nothing at all (closed).
struct cli_stdin {
    enum { inherit, file, pipe, closed } how = inherit;
    std::string what;  // the file's path, or the bytes for the pipe
};

// Runs the CLI (LECTERN_CLI) with args as a child process; stdout goes to
// stdout_path when given (so that /dev/full can stand in for a full disk),
// else to a capture file that becomes `out`. address_kib > 0 limits the
// child's address space to that many KiB (exit 127 when it cannot be set).
inline run_result run_cli(const std::vector<std::string>& args, const std::string& stdout_path = "",
                          const cli_stdin& in = {}, long address_kib = 0) {
    static int serial = 0;
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(serial++);
    const std::string out_path = stdout_path.empty() ? (temp_dir() / ("out-" + tag)).string() : stdout_path;
    const std::string err_path = (temp_dir() / ("err-" + tag)).string();

    std::string prog = LECTERN_CLI;
    std::vector<std::string> copies(args);
    std::vector<char*> argv{prog.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fds[2] = {-1, -1};
    if (in.how == cli_stdin::pipe && ::pipe(pipe_fds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        const int input = in.how == cli_stdin::file ? open(in.what.c_str(), O_RDONLY) : pipe_fds[0];
        if (in.how == cli_stdin::closed) close(0);
        else if (in.how != cli_stdin::inherit && (input < 0 || dup2(input, 0) < 0)) _exit(127);
        if (pipe_fds[0] >= 0) close(pipe_fds[0]);
        if (pipe_fds[1] >= 0) close(pipe_fds[1]);
        const auto limit = static_cast<rlim_t>(address_kib) * 1024;
        const rlimit address{limit, limit};
        if (address_kib > 0 && setrlimit(RLIMIT_AS, &address) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pipe_fds[0] >= 0) {
        // The child reads all of its input before it writes much, and its
        // output goes to files, so writing everything first cannot block. A
        // child that stops early must not take the test program down.
        close(pipe_fds[0]);
        const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
        for (std::size_t done = 0; pid > 0 && done < in.what.size();) {
            const ssize_t put = write(pipe_fds[1], in.what.data() + done, in.what.size() - done);
            if (put <= 0) break;
            done += static_cast<std::size_t>(put);
        }
        close(pipe_fds[1]);
        std::signal(SIGPIPE, old_handler);
    }
    run_result r;
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (stdout_path.empty()) r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}

}  // namespace lectern::test
