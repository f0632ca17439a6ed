// The entry points read files by path, so each fuzz input is written to one
// scratch file per process first (in /dev/shm when there is one, to keep the
// disk out of the loop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace lectern::fuzz {

inline const char* scratch_path() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/lectern-fuzz-XXXXXX";
        const int fd = mkstemp(tmpl.data());
        if (fd < 0) std::abort();
        close(fd);
        return tmpl;
    }();
    static const struct remover {
        ~remover() { unlink(path.c_str()); }
    } remove_at_exit;
    return path.c_str();
}

// Writes the input to the scratch file and returns its path.
inline const char* write_input(const std::uint8_t* data, std::size_t size) {
    const char* path = scratch_path();
    std::FILE* f = std::fopen(path, "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

}  // namespace lectern::fuzz
