/*
 * Caches answers in a growing array, with a hash index from entry to row. Finding and keeping both
 * accept a null cache or a negative entry and then do nothing. A pointer returned by the lookup
 * goes into the array, which the next keep may move.
 */
#include "page/accel/node_answers.h"

#include <cstdlib>

namespace lectern {

const node_answer* node_answers_find(const node_answers* t, std::int32_t entry) {
    if (!t || entry < 0) return nullptr;
    const std::int32_t i = slot_index_find(t->by_entry, hash_u64(static_cast<std::uint64_t>(entry)),
                                           [&](std::int32_t k) { return t->items[k].entry == entry; });
    return i < 0 ? nullptr : &t->items[i];
}

void node_answers_keep(node_answers* t, const node_answer& a) {
    if (!t || a.entry < 0) return;
    if (t->count == t->cap) {
        if (t->cap > INT32_MAX / 4) return;
        const std::int32_t cap = t->cap ? t->cap * 2 : 32;
        void* p = std::realloc(t->items, static_cast<std::size_t>(cap) * sizeof(node_answer));
        if (!p) return;
        t->items = static_cast<node_answer*>(p);
        t->cap = cap;
    }
    // On failure count stays as it was, so the answer is simply not kept.
    if (!slot_index_add(&t->by_entry, hash_u64(static_cast<std::uint64_t>(a.entry)), t->count)) return;
    t->items[t->count++] = a;
}

void node_answers_free(node_answers* t) {
    std::free(t->items);
    slot_index_free(&t->by_entry);
    *t = {};
}

}  // namespace lectern
