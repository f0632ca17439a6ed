// Where in the caller's array is the item with this key? An open-addressing
// index over items kept in the caller's array: a slot holds an item's
// number and its hash, and the caller says when an item is the one sought.
// It grows with its items, so lookups stay short however many a page
// brings, where a scan of the array would cost its length each time.
// Bound: kept at most half full, so at most four slots an item.
// Held through its users (the font table, the resource list, the Font
// dictionaries forms register) by tests/page_resources_test.cpp and
// tests/fonts_font_table_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lectern {

struct slot_index {
    std::uint64_t* slots = nullptr;  // (hash << 32) | (item + 1); 0 free; std::malloc block; owned
    std::int32_t bits = 0;           // 1 << bits slots
    std::int32_t used = 0;
};

std::uint32_t hash_bytes(const std::uint8_t* p, std::size_t n);
std::uint32_t hash_u64(std::uint64_t v);

inline std::uint32_t slot_home(const slot_index& x, std::uint32_t hash) {
    return (hash * 0x9E3779B1u) >> (32 - x.bits);
}

// The first item added under hash for which same(item) holds, or -1.
template <typename Same>
std::int32_t slot_index_find(const slot_index& x, std::uint32_t hash, Same same) {
    if (!x.slots) return -1;
    const std::uint32_t mask = (std::uint32_t{1} << x.bits) - 1;
    for (std::uint32_t s = slot_home(x, hash);; s = (s + 1) & mask) {
        const std::uint64_t v = x.slots[s];
        if (v == 0) return -1;
        const auto item = static_cast<std::int32_t>((v & 0xFFFFFFFFu) - 1);
        if (static_cast<std::uint32_t>(v >> 32) == hash && same(item)) return item;
    }
}

// Adds item under hash; false when memory for the slots ran out (the index
// is then unchanged).
bool slot_index_add(slot_index* x, std::uint32_t hash, std::int32_t item);

void slot_index_free(slot_index* x);

}  // namespace lectern
