#include "syntax/buffers.h"

#include <cstdlib>
#include <cstring>

#include "syntax/fill_blocks.h"

namespace lectern {
namespace {

thread_local std::uint64_t t_strbuf_failures = 0;

void strbuf_failed(strbuf* b) {
    strbuf_free(b);
    ++t_strbuf_failures;
}

// The smallest doubling of cap that holds need bytes, or 0 on overflow.
std::uint64_t doubled_cap(std::uint64_t cap, std::uint64_t need) {
    while (cap < need) {
        if (cap > UINT64_MAX / 2) return 0;
        cap *= 2;
    }
    return cap;
}

// data moved to a block of cap bytes keeping its first keep; null when none
// can be had, data untouched. A block outgrown is filled at least half, so
// the larger ones take large pages.
void* regrown(void* data, std::uint64_t keep, std::uint64_t cap) {
    if (cap == 0 || cap > SIZE_MAX) return nullptr;
    return regrow_to_fill(data, static_cast<std::size_t>(keep), static_cast<std::size_t>(cap));
}

}  // namespace

void buf_bytes_grow(strbuf* b, const void* src, std::uint64_t n) {
    if (!b->data) {
        b->data = static_cast<char*>(std::malloc(kFirstBufferCap));
        if (!b->data) {
            strbuf_failed(b);
            return;
        }
        b->len = 0;
        b->cap = kFirstBufferCap;
    }
    if (n > UINT64_MAX - b->len - 1) {
        strbuf_failed(b);
        return;
    }
    const std::uint64_t need = b->len + n + 1;
    if (need > b->cap) {
        const std::uint64_t cap = doubled_cap(b->cap, need);
        void* p = regrown(b->data, b->len, cap);
        if (!p) {
            strbuf_failed(b);
            return;
        }
        b->data = static_cast<char*>(p);
        b->cap = cap;
    }
    if (n) std::memcpy(b->data + b->len, src, n);
    b->len += n;
    b->data[b->len] = '\0';
}

int dec_bytes(decbuf* b, const void* src, std::uint64_t n) {
    if (n > UINT64_MAX - b->len - 1) return -1;
    const std::uint64_t need = b->len + n + 1;
    if (need > b->cap) {
        const std::uint64_t cap = doubled_cap(b->cap == 0 ? kFirstBufferCap : b->cap * 2, need);
        // The first block stays a plain one: most streams fill little of it.
        void* p = b->cap == 0 ? (cap <= SIZE_MAX ? std::malloc(static_cast<std::size_t>(cap)) : nullptr)
                              : regrown(b->data, b->len, cap);
        if (!p) return -1;
        b->data = static_cast<std::uint8_t*>(p);
        b->cap = cap;
    }
    if (n) std::memcpy(b->data + b->len, src, n);
    b->len += n;
    b->data[b->len] = 0;
    return 0;
}

void strbuf_reserve_first(strbuf* b) {
    *b = {};
    b->data = static_cast<char*>(std::malloc(kFirstBufferCap));
    if (!b->data) {
        ++t_strbuf_failures;
        return;
    }
    b->cap = kFirstBufferCap;
    b->data[0] = '\0';
}

void strbuf_reserve_first_to_fill(strbuf* b) {
    *b = {};
    b->data = static_cast<char*>(alloc_to_fill(kFirstBufferCap));
    if (!b->data) {
        ++t_strbuf_failures;
        return;
    }
    b->cap = kFirstBufferCap;
    b->data[0] = '\0';
}

void strbuf_free(strbuf* b) {
    std::free(b->data);
    *b = {};
}

std::uint64_t strbuf_failures() { return t_strbuf_failures; }

void decbuf_free(decbuf* b) {
    std::free(b->data);
    *b = {};
}

}  // namespace lectern
