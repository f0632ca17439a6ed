// Growable byte buffers. Both keep a NUL after their data once storage
// exists (len + 1 <= cap). The storage is a malloc block owned by whoever
// holds the buffer and released with std::free; copying the three fields
// moves the ownership.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lectern {

inline constexpr std::uint64_t kFirstBufferCap = 1048576;  // 1 MiB

// Text and string bytes. Out of memory empties the buffer; only
// strbuf_failures tells.
struct strbuf {
    char* data = nullptr;
    std::uint64_t len = 0;
    std::uint64_t cap = 0;
};

// Decoded stream data. Out of memory is reported and keeps the contents.
struct decbuf {
    std::uint8_t* data = nullptr;
    std::uint64_t len = 0;
    std::uint64_t cap = 0;
};

// buf_bytes without the room check: storage, growth, failure.
void buf_bytes_grow(strbuf* b, const void* src, std::uint64_t n);

// buf_bytes_grow through a copy of *b: the appends below are inlined into
// loops that hold a buffer in locals, and only the copy's address reaches
// the call, so the held fields can stay in registers.
inline void buf_grow_held(strbuf* b, const void* src, std::uint64_t n) {
    strbuf t = *b;
    buf_bytes_grow(&t, src, n);
    *b = t;
}

// Appends n bytes; the first append reserves 1 MiB. When growth fails the
// buffer is reset to empty and the bytes are dropped. Text is appended a
// byte or a few at a time, so the case with room left is inline.
inline void buf_bytes(strbuf* b, const void* src, std::uint64_t n) {
    // No object is larger than PTRDIFF_MAX; saying so keeps memcpy's bound plain.
    if (b->data && n < b->cap - b->len && n <= static_cast<std::uint64_t>(PTRDIFF_MAX)) {
        if (n) std::memcpy(b->data + b->len, src, n);
        b->len += n;
        b->data[b->len] = '\0';
        return;
    }
    buf_grow_held(b, src, n);
}

// buf_bytes of n (at most 8) bytes from src, which has 8 readable bytes:
// a glyph's text or a run of spaces is copied as one word, not through a
// call to memcpy.
inline void buf_small(strbuf* b, const char* src, std::uint64_t n) {
    if (b->data && b->cap - b->len > 8) {
        std::memcpy(b->data + b->len, src, 8);
        b->len += n;
        b->data[b->len] = '\0';
        return;
    }
    buf_grow_held(b, src, n);
}

// buf_bytes of one byte.
inline void buf_byte(strbuf* b, char c) {
    if (b->data && b->cap - b->len > 1) {
        b->data[b->len++] = c;
        b->data[b->len] = '\0';
        return;
    }
    buf_grow_held(b, &c, 1);
}

// Appends n bytes: 0 on success, -1 when memory ran out (buffer unchanged).
int dec_bytes(decbuf* b, const void* src, std::uint64_t n);

// A strbuf that owns 1 MiB of storage from the start, holding "" (used for
// scratch strings). Leaves the buffer without storage when that fails.
void strbuf_reserve_first(strbuf* b);

// As strbuf_reserve_first, in a block that is about to be filled
// (syntax/fill_blocks.h).
void strbuf_reserve_first_to_fill(strbuf* b);

// Releases the storage and empties the buffer.
void strbuf_free(strbuf* b);

// How many times a strbuf of the calling thread could not get the storage
// it needed. Work that compares the count before and after itself tells a
// text that lost bytes from a whole one.
std::uint64_t strbuf_failures();
void decbuf_free(decbuf* b);

// A strbuf released when it goes out of scope; storage taken from it
// before then (b = {}) is the taker's.
struct scoped_strbuf {
    strbuf b;
    scoped_strbuf() = default;
    scoped_strbuf(const scoped_strbuf&) = delete;
    scoped_strbuf& operator=(const scoped_strbuf&) = delete;
    ~scoped_strbuf() { strbuf_free(&b); }
};

}  // namespace lectern
