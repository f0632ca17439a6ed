/*
 * Adds items to an open-addressing table with linear probing, rebuilding it at twice the size
 * before it would pass half full. Each slot carries the full hash beside the item number, so a
 * rebuild places the entries again without the caller's keys.
 */
#include "page/accel/slot_index.h"

#include <cstdlib>

namespace lectern {
namespace {

void put(std::uint64_t* slots, std::int32_t bits, std::uint64_t v) {
    const slot_index shape{nullptr, bits, 0};
    const std::uint32_t mask = (std::uint32_t{1} << bits) - 1;
    std::uint32_t s = slot_home(shape, static_cast<std::uint32_t>(v >> 32));
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = v;
}

}  // namespace

std::uint32_t hash_bytes(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

std::uint32_t hash_u64(std::uint64_t v) {
    v ^= v >> 33;
    v *= 0xFF51AFD7ED558CCDull;
    v ^= v >> 33;
    return static_cast<std::uint32_t>(v);
}

bool slot_index_add(slot_index* x, std::uint32_t hash, std::int32_t item) {
    // At most half the slots are taken, so probes stay short and end.
    const std::int64_t cap = x->slots ? std::int64_t{1} << x->bits : 0;
    // The first item allocates 2 slots; the second makes 2 * 2 > 2 and grows them to 4, the third
    // to 8.
    if (2 * (static_cast<std::int64_t>(x->used) + 1) > cap) {
        const std::int32_t bits = x->slots ? x->bits + 1 : 1;
        if (bits > 31) return false;
        auto* slots = static_cast<std::uint64_t*>(
            std::calloc(std::size_t{1} << bits, sizeof(std::uint64_t)));
        if (!slots) return false;
        for (std::int64_t s = 0; s < cap; ++s)
            if (x->slots[s] != 0) put(slots, bits, x->slots[s]);
        std::free(x->slots);
        x->slots = slots;
        x->bits = bits;
    }
    // Storing item + 1 keeps item 0 with hash 0 from looking like a free slot.
    put(x->slots, x->bits,
        (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint32_t>(item + 1));
    ++x->used;
    return true;
}

void slot_index_free(slot_index* x) {
    std::free(x->slots);
    *x = slot_index{};
}

}  // namespace lectern
