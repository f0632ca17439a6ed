// The first blocks of the text and data buffers (kFirstBufferCap bytes
// each), kept for reuse while an entry point runs. Every page takes several
// and gives them back at its end. Handed back to the allocator each time, a
// block of that size at the top of a thread's heap is trimmed and faulted in
// again by the next page, and each trim makes the kernel stop every other
// thread of the process to flush its TLB: threads then scale badly.
#pragma once

#include <cstdint>

namespace lectern {

// While one is alive on a thread, first blocks freed by that thread's
// buffers are kept (a few of them) for its next buffers; when the outermost
// one ends they go back to the allocator. Without one, blocks come from and
// go straight back to std::malloc.
struct block_pool_scope {
    block_pool_scope();
    ~block_pool_scope();
    block_pool_scope(const block_pool_scope&) = delete;
    block_pool_scope& operator=(const block_pool_scope&) = delete;
};

// A first block: a kept one, else std::malloc(kFirstBufferCap); null when
// that fails.
void* first_block_take();

// Releases a buffer's storage of cap bytes: kept for reuse when it is a
// first block and the pool has room, else std::free.
void buffer_storage_free(void* p, std::uint64_t cap);

}  // namespace lectern
