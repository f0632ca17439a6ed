/*
 * Keeps a growing hash set of positive object numbers. Marking and lookup share one probe, which
 * ends at the number or at the empty slot where it belongs; marking fills that slot, first
 * doubling the table if it would pass half full.
 */
#include "page/visit_set.h"

#include <cstdlib>

namespace lectern {
namespace {

constexpr std::int64_t kFirstCap = 64;

std::uint64_t slot_hash(std::int64_t num) {
    // Fibonacci hashing spreads runs of consecutive object numbers.
    return static_cast<std::uint64_t>(num) * 0x9E3779B97F4A7C15ull;
}

// Index of num's slot, or of the empty slot where it would go.
std::int64_t probe(const std::int64_t* slots, std::int64_t cap, std::int64_t num) {
    const std::uint64_t mask = static_cast<std::uint64_t>(cap) - 1;
    // Low product bits depend only on num's low bits, so higher ones choose the slot: bits 17 to
    // 22 at cap 64.
    std::uint64_t i = (slot_hash(num) >> 17) & mask;
    while (slots[i] != 0 && slots[i] != num) i = (i + 1) & mask;
    return static_cast<std::int64_t>(i);
}

bool grow(visit_set* s) {
    if (s->cap > (INT64_MAX / 2) / static_cast<std::int64_t>(sizeof(std::int64_t))) return false;
    const std::int64_t cap = s->cap * 2;
    auto* slots = static_cast<std::int64_t*>(
        std::calloc(static_cast<std::size_t>(cap), sizeof(std::int64_t)));
    if (!slots) return false;
    // Slots depend on cap, so every number is probed afresh in the new table.
    for (std::int64_t i = 0; i < s->cap; ++i)
        if (s->slots[i] != 0) slots[probe(slots, cap, s->slots[i])] = s->slots[i];
    std::free(s->slots);
    s->slots = slots;
    s->cap = cap;
    return true;
}

}  // namespace

bool visit_set_init(visit_set* s) {
    *s = {};
    s->slots = static_cast<std::int64_t*>(
        std::calloc(static_cast<std::size_t>(kFirstCap), sizeof(std::int64_t)));
    if (!s->slots) return false;
    s->cap = kFirstCap;
    return true;
}

int visit_set_mark(visit_set* s, std::int64_t num) {
    if (num < 1 || !s->slots) return -1;
    std::int64_t i = probe(s->slots, s->cap, num);
    if (s->slots[i] == num) return 0;
    // Kept at most half full so probes stay short.
    if ((s->count + 1) * 2 > s->cap) {
        // With cap 64 the 33rd mark grows the table, as 66 > 64; the old index is then stale.
        if (!grow(s)) return -1;
        i = probe(s->slots, s->cap, num);
    }
    s->slots[i] = num;
    ++s->count;
    return 1;
}

int visit_set_has(const visit_set* s, std::int64_t num) {
    // 0 means empty, so a probe for it would match an unused slot.
    if (num < 1 || !s->slots) return 0;
    return s->slots[probe(s->slots, s->cap, num)] == num ? 1 : 0;
}

void visit_set_free(visit_set* s) {
    std::free(s->slots);
    *s = {};
}

}  // namespace lectern
