// The growing output block of the ASCII hex, ASCII base-85 and run-length
// stages. Each stage starts it at a size from its input length and says how
// it grows.
//
// Like a DEFLATE stage, no such stage gives more than 256 MiB: run-length
// data expands 64-fold and base-85 four-fold, and stages in a chain multiply,
// so without a bound a small stream could take gigabytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "filters/filter_chain.h"

namespace lectern::filter_detail {

struct stage_output {
    std::uint8_t* data = nullptr;
    std::int64_t len = 0;
    std::int64_t cap = 0;
    bool out_of_memory = false;  // the stage ended because an allocation failed
};

// A block of n bytes, or null. Where size_t has 32 bits (wasm32) a size
// past it fails as an allocation would, rather than being cut short.
inline void* block_alloc(std::int64_t n) {
    if (static_cast<std::uint64_t>(n) > SIZE_MAX) return nullptr;
    return std::malloc(static_cast<std::size_t>(n));
}

inline void* block_realloc(void* p, std::int64_t n) {
    if (static_cast<std::uint64_t>(n) > SIZE_MAX) return nullptr;
    return std::realloc(p, static_cast<std::size_t>(n));
}

// False when the block cannot be allocated.
inline bool stage_output_open(stage_output* o, std::int64_t cap) {
    o->data = static_cast<std::uint8_t*>(block_alloc(cap > 0 ? cap : 1));
    o->len = 0;
    o->cap = cap;
    o->out_of_memory = o->data == nullptr;
    return o->data != nullptr;
}

// Resizes to new_cap (at least len); false, with the block released, when
// that fails.
inline bool stage_output_resize(stage_output* o, std::int64_t new_cap) {
    void* p = block_realloc(o->data, new_cap);
    if (!p) {
        std::free(o->data);
        *o = {};
        o->out_of_memory = true;
        return false;
    }
    o->data = static_cast<std::uint8_t*>(p);
    o->cap = new_cap;
    return true;
}

// The result of a stage that could not finish (filter_chain.h).
inline int stage_failed(const stage_output& o) { return o.out_of_memory ? -1 : 0; }

// False, with the block released, when n more bytes would pass the bound.
inline bool stage_output_within_bound(stage_output* o, std::int64_t n) {
    if (kMaxStreamBytes - o->len >= n) return true;
    std::free(o->data);
    *o = {};
    return false;
}

// Room for n more bytes, doubling the capacity as often as needed.
inline bool stage_output_room_doubling(stage_output* o, std::int64_t n) {
    if (!stage_output_within_bound(o, n)) return false;
    if (o->cap - o->len >= n) return true;
    std::int64_t cap = o->cap > 0 ? o->cap : 1;
    while (cap - o->len < n) {
        if (cap > INT64_MAX / 2) {
            std::free(o->data);
            *o = {};
            return false;
        }
        cap *= 2;
    }
    return stage_output_resize(o, cap);
}

}  // namespace lectern::filter_detail
