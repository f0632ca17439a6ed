#include "page/accel/node_answers.h"

#include <cstdlib>

namespace lectern {
namespace {

std::uint32_t slot_of(std::int32_t entry, std::int32_t cap) {
    return (static_cast<std::uint32_t>(entry) * 2654435761u) & static_cast<std::uint32_t>(cap - 1);
}

void place(node_answer* slots, std::int32_t cap, const node_answer& a) {
    std::uint32_t s = slot_of(a.entry, cap);
    while (slots[s].entry >= 0) s = (s + 1) & static_cast<std::uint32_t>(cap - 1);
    slots[s] = a;
}

}  // namespace

const node_answer* node_answers_find(const node_answers* t, std::int32_t entry) {
    if (!t || t->cap == 0 || entry < 0) return nullptr;
    for (std::uint32_t s = slot_of(entry, t->cap);; s = (s + 1) & static_cast<std::uint32_t>(t->cap - 1)) {
        if (t->slots[s].entry == entry) return &t->slots[s];
        if (t->slots[s].entry < 0) return nullptr;
    }
}

void node_answers_keep(node_answers* t, const node_answer& a) {
    if (!t || a.entry < 0) return;
    if (2 * (t->count + 1) > t->cap) {
        if (t->cap > INT32_MAX / 4) return;
        const std::int32_t cap = t->cap ? t->cap * 2 : 64;
        auto* slots = static_cast<node_answer*>(std::malloc(static_cast<std::size_t>(cap) * sizeof(node_answer)));
        if (!slots) return;
        for (std::int32_t i = 0; i < cap; ++i) slots[i] = node_answer{};
        for (std::int32_t i = 0; i < t->cap; ++i)
            if (t->slots[i].entry >= 0) place(slots, cap, t->slots[i]);
        std::free(t->slots);
        t->slots = slots;
        t->cap = cap;
    }
    place(t->slots, t->cap, a);
    ++t->count;
}

void node_answers_free(node_answers* t) {
    std::free(t->slots);
    *t = {};
}

}  // namespace lectern
