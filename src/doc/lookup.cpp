#include "doc/lookup.h"

#include <algorithm>
#include <cstdlib>

namespace lectern {

void objvec_unindex(objvec* objs) {
    std::free(objs->lookup.order);
    objs->lookup = {};
}

namespace {

// The same order by (number, position) when every number fits 32 bits:
// sorting the pairs packed into one word each needs no look-up per
// comparison, which on files written out of order (Chromium's) made most of
// the cost of loading. False, with order untouched, when a number does not
// fit or memory runs out.
bool sort_packed(const obj_entry* items, std::int32_t count, std::int32_t* order) {
    for (std::int32_t i = 0; i < count; ++i)
        if (items[i].num < 0 || items[i].num > static_cast<std::int64_t>(UINT32_MAX)) return false;
    auto* keys = static_cast<std::uint64_t*>(std::malloc(static_cast<std::size_t>(count) * sizeof(std::uint64_t)));
    if (!keys) return false;
    for (std::int32_t i = 0; i < count; ++i)
        keys[i] = (static_cast<std::uint64_t>(items[i].num) << 32) | static_cast<std::uint32_t>(i);
    std::sort(keys, keys + count);
    for (std::int32_t i = 0; i < count; ++i) order[i] = static_cast<std::int32_t>(keys[i] & UINT32_MAX);
    std::free(keys);
    return true;
}

}  // namespace

void objvec_index(objvec* objs) {
    objvec_unindex(objs);
    if (objs->count <= 0) return;
    auto* order = static_cast<std::int32_t*>(
        std::malloc(static_cast<std::size_t>(objs->count) * sizeof(std::int32_t)));
    if (!order) return;
    for (std::int32_t i = 0; i < objs->count; ++i) order[i] = i;
    const obj_entry* items = objs->items;
    // Files usually number their objects in file order; then the identity
    // is already sorted by (num, position).
    bool sorted = true;
    for (std::int32_t i = 1; i < objs->count && sorted; ++i) sorted = items[i - 1].num <= items[i].num;
    if (!sorted && !sort_packed(items, objs->count, order))
        std::sort(order, order + objs->count, [items](std::int32_t a, std::int32_t b) {
            return items[a].num != items[b].num ? items[a].num < items[b].num : a < b;
        });
    objs->lookup.order = order;
    objs->lookup.count = objs->count;
}

const obj_entry* find_obj(const objvec& objs, std::int64_t num) {
    // The order is only trusted while it covers exactly the current entries.
    if (objs.lookup.order && objs.lookup.count == objs.count) {
        const std::int32_t* first = objs.lookup.order;
        const std::int32_t* last = first + objs.lookup.count;
        const obj_entry* items = objs.items;
        const std::int32_t* it = std::lower_bound(
            first, last, num, [items](std::int32_t i, std::int64_t n) { return items[i].num < n; });
        if (it != last && items[*it].num == num) return &items[*it];
        return nullptr;
    }
    for (std::int32_t i = 0; i < objs.count; ++i)
        if (objs.items[i].num == num) return &objs.items[i];
    return nullptr;
}

}  // namespace lectern
