#include "syntax/block_pool.h"

#include <cstdlib>

#include "syntax/buffers.h"

namespace lectern {
namespace {

// A page holds three or four first blocks at a time (page text, operand and
// array strings, decoded content).
constexpr int kKeptBlocks = 4;

struct block_pool {
    int scopes = 0;
    int count = 0;
    void* blocks[kKeptBlocks] = {};
};

thread_local block_pool t_pool;

void drain(block_pool* pool) {
    while (pool->count > 0) std::free(pool->blocks[--pool->count]);
}

}  // namespace

block_pool_scope::block_pool_scope() { ++t_pool.scopes; }

block_pool_scope::~block_pool_scope() {
    if (--t_pool.scopes == 0) drain(&t_pool);
}

void* first_block_take() {
    block_pool& pool = t_pool;
    if (pool.count > 0) return pool.blocks[--pool.count];
    return std::malloc(kFirstBufferCap);
}

void buffer_storage_free(void* p, std::uint64_t cap) {
    block_pool& pool = t_pool;
    if (p && cap == kFirstBufferCap && pool.scopes > 0 && pool.count < kKeptBlocks) {
        pool.blocks[pool.count++] = p;
        return;
    }
    std::free(p);
}

}  // namespace lectern
