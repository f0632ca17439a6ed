#include "syntax/fill_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lectern {

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {

bool takes_large_pages(std::size_t n) { return n >= kFillBlockMin && n <= SIZE_MAX - kLargePage; }

}  // namespace

std::size_t fill_block_size(std::size_t n) {
    return takes_large_pages(n) ? (n + kLargePage - 1) & ~(kLargePage - 1) : n;
}

void* alloc_to_fill(std::size_t n) {
    if (!takes_large_pages(n)) return std::malloc(n);
    const std::size_t size = fill_block_size(n);
    void* p = nullptr;
    if (posix_memalign(&p, kLargePage, size) != 0) return nullptr;
    // Only a hint: where the kernel has no large pages to give, the block
    // is mapped page by page as any other.
    madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void* regrow_to_fill(void* p, std::size_t keep, std::size_t n) {
    if (!takes_large_pages(n)) return std::realloc(p, n);
    // A copy into large pages costs less than the faults of growing in
    // place page by page.
    void* q = alloc_to_fill(n);
    if (!q) return nullptr;
    if (keep) std::memcpy(q, p, keep);
    std::free(p);
    return q;
}

#else

std::size_t fill_block_size(std::size_t n) { return n; }

void* alloc_to_fill(std::size_t n) { return std::malloc(n); }

void* regrow_to_fill(void* p, std::size_t, std::size_t n) { return std::realloc(p, n); }

#endif

}  // namespace lectern
