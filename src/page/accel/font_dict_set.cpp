/*
 * Keeps an array of dictionary spans that only grows until it is freed, with a hash index from
 * span to row number. Two spans are the same when buffer address, start and end agree; the bytes
 * are not read. Adding does not look for duplicates, so a caller asks the lookup first.
 */
#include "page/accel/font_dict_set.h"

#include <cstdlib>

namespace lectern {
namespace {

std::uint32_t hash_of(const dict_span& d) {
    return hash_u64(reinterpret_cast<std::uintptr_t>(d.buf) ^
                    (static_cast<std::uint64_t>(d.start) * 0x100000001B3ull) ^
                    (static_cast<std::uint64_t>(d.end) << 29));
}

}  // namespace

bool font_dict_set_has(const font_dict_set& s, const dict_span& d) {
    return slot_index_find(s.index, hash_of(d), [&](std::int32_t i) {
               const dict_span& e = s.items[i];
               return e.buf == d.buf && e.start == d.start && e.end == d.end;
           }) >= 0;
}

bool font_dict_set_add(font_dict_set* s, const dict_span& d) {
    if (s->count == s->cap) {
        if (s->cap > INT32_MAX / 2) return false;
        const std::int32_t cap = s->cap == 0 ? 16 : s->cap * 2;
        void* p = std::realloc(s->items, static_cast<std::size_t>(cap) * sizeof(dict_span));
        if (!p) return false;
        s->items = static_cast<dict_span*>(p);
        s->cap = cap;
    }
    // Indexed before the row is written: on failure count is unchanged and the earlier rows still
    // stand.
    if (!slot_index_add(&s->index, hash_of(d), s->count)) return false;
    s->items[s->count++] = d;
    return true;
}

void font_dict_set_free(font_dict_set* s) {
    std::free(s->items);
    slot_index_free(&s->index);
    *s = font_dict_set{};
}

}  // namespace lectern
