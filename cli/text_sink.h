// Where the CLI itself writes text: standard output, or a file named by -o
// when the library's own writer does not fit (a page list).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lectern::cli {

struct text_sink {
    std::FILE* file = stdout;
    std::string name = "standard output";  // for the write-error message
    bool owned = false;                    // a file opened here, closed by finish_sink
    bool failed = false;

    text_sink() = default;
    text_sink(const text_sink&) = delete;
    text_sink& operator=(const text_sink&) = delete;
    ~text_sink();  // closes an owned file that finish_sink never saw
};

// Opens path for writing, truncating it. False when it cannot be opened.
bool open_sink(const std::string& path, text_sink& s);

// Writes the bytes unless an earlier write failed; false once one has.
bool put(text_sink& s, std::string_view bytes);

// Flushes (and closes an owned file): 0 when every byte reached it, else 1
// with "lectern: write error on NAME" on stderr. A full disk or a closed
// pipe must not pass for success.
int finish_sink(text_sink& s);

}  // namespace lectern::cli
