/*
 * Sends text to standard output or an opened file and remembers the first failure, so later puts
 * write nothing and finish_sink returns 1.
 */
#include "text_sink.h"

namespace lectern::cli {

text_sink::~text_sink() {
    if (owned && file) std::fclose(file);
}

bool open_sink(const std::string& path, text_sink& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    s.file = f;
    s.name = path;
    s.owned = true;
    return true;
}

bool put(text_sink& s, std::string_view bytes) {
    if (!s.failed && std::fwrite(bytes.data(), 1, bytes.size(), s.file) != bytes.size())
        s.failed = true;
    return !s.failed;
}

int finish_sink(text_sink& s) {
    // Buffered bytes can still fail here although each fwrite succeeded.
    bool ok = !s.failed && std::fflush(s.file) == 0 && !std::ferror(s.file);
    if (s.owned) {
        // A file system may report a lost write only at close.
        ok = std::fclose(s.file) == 0 && ok;
        // Clearing the handle and the flag keeps the destructor from closing the file twice.
        s.file = nullptr;
        s.owned = false;
    }
    if (ok) return 0;
    std::fprintf(stderr, "lectern: write error on %s\n", s.name.c_str());
    return 1;
}

}  // namespace lectern::cli
