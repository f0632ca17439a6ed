/*
 * Spools standard input into an anonymous memory file and names it by a /proc path. copy_stdin
 * stores the descriptor in the caller's object before copying, so the destructor releases it on
 * early error returns too.
 */
#include "stdin_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lectern::cli {
namespace {

// A write may take fewer bytes than asked, so the loop advances by what was accepted. A result of
// 0 counts as failure, which keeps it from spinning.
bool write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t put = write(fd, data, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

std::string cannot_buffer() {
    return std::string("cannot buffer standard input: ") + std::strerror(errno);
}

}  // namespace

stdin_file::~stdin_file() {
    if (fd >= 0) close(fd);
}

std::string copy_stdin(stdin_file& f) {
    // With standard input closed the new file would itself become fd 0 and
    // be read as an empty input.
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) return "read error on <stdin>";
    f.fd = memfd_create("lectern-stdin", MFD_CLOEXEC);
    if (f.fd < 0) return cannot_buffer();
    // The path works only while f.fd stays open in this process.
    f.path = "/proc/self/fd/" + std::to_string(f.fd);
    char buf[1 << 16];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return "read error on <stdin>";
        if (got == 0) return "";
        if (!write_all(f.fd, buf, static_cast<std::size_t>(got))) return cannot_buffer();
    }
}

}  // namespace lectern::cli
