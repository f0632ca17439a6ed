// Standard input as a file the library can open by path.
#pragma once

#include <string>

namespace lectern::cli {

// An anonymous in-memory file holding all of standard input. The library
// reads files by path, and may open one several times in a command (the
// page count, then each page of a list): a pipe can be read only once, and
// /proc/self/fd/0 of a redirected file would start again at offset 0, so
// the bytes are copied once into a file of their own.
struct stdin_file {
    int fd = -1;
    std::string path;  // /proc/self/fd/N, for the library only

    stdin_file() = default;
    stdin_file(const stdin_file&) = delete;
    stdin_file& operator=(const stdin_file&) = delete;
    ~stdin_file();
};

// Copies standard input into f. Returns "" when done, else the reason for a
// "lectern: ..." message.
std::string copy_stdin(stdin_file& f);

}  // namespace lectern::cli
