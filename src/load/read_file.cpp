#include "load/read_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "api/error.h"
#include "syntax/fill_blocks.h"

namespace lectern {
namespace {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

struct malloc_deleter {
    void operator()(void* p) const { std::free(p); }
};

// Reads the file's size bytes in pieces, comparing them with known (of the
// same size). On the first difference the bytes matched so far are copied
// from known into a fresh block and the rest is read after them, so the file
// is still read once. Returns false on a short read (or no memory, which
// counts as one, as for the plain read).
bool compare_or_read(std::FILE* f, std::span<const std::uint8_t> known, bool* same,
                     std::uint8_t** bytes) {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    const std::size_t size = known.size();
    std::unique_ptr<std::uint8_t, malloc_deleter> piece(
        static_cast<std::uint8_t*>(std::malloc(std::min(kPiece, size))));
    if (!piece) return false;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t want = std::min(kPiece, size - at);
        if (std::fread(piece.get(), 1, want, f) != want) return false;
        if (std::memcmp(piece.get(), known.data() + at, want) != 0) {
            auto* all = static_cast<std::uint8_t*>(alloc_to_fill(size));
            if (!all) return false;
            std::memcpy(all, known.data(), at);
            std::memcpy(all + at, piece.get(), want);
            at += want;
            if (at < size && std::fread(all + at, 1, size - at, f) != size - at) {
                std::free(all);
                return false;
            }
            *same = false;
            *bytes = all;
            return true;
        }
        at += want;
    }
    *same = true;
    return true;
}

// The file at path opened for reading, or null with the message set. The
// open never waits: a FIFO without a writer would block it for ever, and a
// device may not answer at all. Only a regular file is read; a directory,
// a FIFO, a socket or a device is refused as unreadable, since none has a
// size to read in full (a directory opens, and what seeking to its end
// reports depends on the file system).
file_ptr open_regular(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        set_error("cannot open %s", path);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        set_error("read error on %s", path);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        set_error("read error on %s", path);
        return nullptr;
    }
    file_ptr f(fdopen(fd, "rb"));
    if (!f) {
        close(fd);
        set_error("cannot open %s", path);
    }
    return f;
}

}  // namespace

read_outcome read_file(const char* path, std::span<const std::uint8_t> known,
                       std::uint8_t** bytes, std::int64_t* len) {
    *bytes = nullptr;
    *len = 0;
    const file_ptr f = open_regular(path);
    if (!f) return read_outcome::failed;
    // fseeko/ftello: a long holds only 32 bits on some targets (wasm32).
    std::int64_t size = -1;
    if (fseeko(f.get(), 0, SEEK_END) == 0) size = ftello(f.get());
    if (size >= 1 && fseeko(f.get(), 0, SEEK_SET) != 0) {
        set_error("read error on %s", path);
        return read_outcome::failed;
    }
    if (size < 1) {
        set_error("empty input file: %s", path);
        return read_outcome::failed;
    }
    // No allocation of a size this large can succeed; it fails as one
    // would, without asking (and before the size is narrowed to size_t).
    constexpr std::int64_t kUnallocatable = std::int64_t{1} << 40;
    if (size >= kUnallocatable || static_cast<std::uint64_t>(size) > SIZE_MAX) {
        set_error("read error on %s", path);
        return read_outcome::failed;
    }
    const auto n = static_cast<std::size_t>(size);
    if (!known.empty() && known.size() == n) {
        bool same = false;
        if (!compare_or_read(f.get(), known, &same, bytes)) {
            set_error("read error on %s", path);
            return read_outcome::failed;
        }
        if (same) return read_outcome::same;
        *len = static_cast<std::int64_t>(size);
        return read_outcome::read;
    }
    auto* data = static_cast<std::uint8_t*>(alloc_to_fill(n));
    if (!data || std::fread(data, 1, n, f.get()) != n) {
        std::free(data);
        set_error("read error on %s", path);
        return read_outcome::failed;
    }
    *bytes = data;
    *len = static_cast<std::int64_t>(size);
    return read_outcome::read;
}

}  // namespace lectern
