// The fonts of a kept document, looked up by their entry in the object
// index, and the Font and XObject rows of its resource dictionaries, by
// where the dictionary lies.
#include "page/accel/font_cache.h"

#include <cstdlib>
#include <cstring>

namespace lectern {
namespace {

// Twice the most records kept, so probes stay short.
constexpr std::int32_t kSlotBits = 13;
constexpr std::int32_t kSlots = std::int32_t{1} << kSlotBits;
static_assert(kSlots >= 2 * kFontCacheMaxFonts && kSlots >= 2 * kFontCacheMaxDicts);

std::int32_t slot_of(std::uint64_t key) {
    // Fibonacci hashing: the top bits of the product.
    return static_cast<std::int32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

std::int32_t next_slot(std::int32_t s) { return (s + 1) & (kSlots - 1); }

std::int32_t* new_slots() {
    auto* slots = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * kSlots));
    if (slots)
        for (std::int32_t s = 0; s < kSlots; ++s) slots[s] = -1;
    return slots;
}

// Makes room for one more element in a doubling std::malloc block of at
// most max elements.
template <typename T>
bool grow(T** items, std::int32_t count, std::int32_t* cap, std::int32_t max) {
    if (count < *cap) return true;
    const std::int32_t n = *cap == 0 ? 16 : *cap * 2;
    if (n > max) return false;
    void* p = std::realloc(*items, sizeof(T) * static_cast<std::size_t>(n));
    if (!p) return false;
    *items = static_cast<T*>(p);
    *cap = n;
    return true;
}

// Index of entry's item, or -1; *free_slot gets the slot where it would go
// (-1 when every slot is taken, which the limits rule out).
std::int32_t find_font(const font_cache& c, std::int64_t entry, std::int32_t* free_slot) {
    *free_slot = -1;
    for (std::int32_t s = slot_of(static_cast<std::uint64_t>(entry)), n = 0; n < kSlots;
         s = next_slot(s), ++n) {
        const std::int32_t i = c.slots[s];
        if (i < 0) {
            *free_slot = s;
            return -1;
        }
        if (c.items[i].entry == entry) return i;
    }
    return -1;
}

std::uint64_t dict_key(const dict_span& res, pair_kind kind) {
    const auto b = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(res.buf));
    return b ^ (static_cast<std::uint64_t>(res.start) * 0x100000001B3ull) ^
           (static_cast<std::uint64_t>(res.end) << 29) ^ static_cast<std::uint64_t>(kind);
}

std::int32_t find_dict(const font_cache& c, const dict_span& res, pair_kind kind, std::int32_t* free_slot) {
    *free_slot = -1;
    if (!c.dict_slots) return -1;
    for (std::int32_t s = slot_of(dict_key(res, kind)), n = 0; n < kSlots;
         s = next_slot(s), ++n) {
        const std::int32_t i = c.dict_slots[s];
        if (i < 0) {
            *free_slot = s;
            return -1;
        }
        const font_pairs& d = c.dicts[i];
        if (d.res.buf == res.buf && d.res.end == res.end && d.res.start == res.start && d.kind == kind) return i;
    }
    return -1;
}

bool made_for(const font_cache* c, const std::uint8_t* data, const objvec& objs) {
    return c && c->data == data && c->objs == &objs;
}

}  // namespace

std::int64_t font_table_bytes(const font_info& f) {
    std::int64_t b = 0;
    if (f.widths_owned && f.widths) b += 256 * sizeof(std::int16_t);
    if (f.cid_widths) b += static_cast<std::int64_t>(f.cid_width_count) * sizeof(std::int16_t);
    if (f.tu_map) b += f.tu_map_cap * static_cast<std::int64_t>(sizeof(std::uint32_t));
    if (f.tu_pool) b += f.tu_pool_cap * static_cast<std::int64_t>(sizeof(std::uint32_t));
    if (f.differences) b += 256 * sizeof(std::uint16_t);
    return b;
}

void font_cache_init(font_cache* c, const document& doc) {
    *c = font_cache{};
    c->data = doc.data;
    c->len = doc.len;
    c->objs = &doc.objs;
}

void font_cache_free(font_cache* c) {
    for (std::int32_t i = 0; i < c->count; ++i) font_release(&c->items[i].font);
    for (std::int32_t i = 0; i < c->dict_count; ++i) {
        name_table_free(c->dicts[i].names);
        std::free(c->dicts[i].names);
    }
    std::free(c->items);
    std::free(c->slots);
    std::free(c->dicts);
    std::free(c->dict_slots);
    *c = font_cache{};
}

bool font_cache_load(font_cache* c, const std::uint8_t* data, std::int64_t len,
                     const objvec& objs, const obj_entry& e, font_info* f) {
    // The key is the entry's place in the index, so only entries of the
    // index the cache was made for can be looked up.
    const bool usable = made_for(c, data, objs) && c->len == len && objs.items &&
                        &e >= objs.items && &e < objs.items + objs.count;
    if (usable && !c->slots) c->slots = new_slots();
    if (!usable || !c->slots) {
        font_parse(data, len, objs, e, f);
        return false;
    }
    const std::int64_t entry = &e - objs.items;
    std::int32_t free_slot = -1;
    const std::int32_t hit = find_font(*c, entry, &free_slot);
    if (hit >= 0) {
        *f = c->items[hit].font;
        return true;
    }
    font_parse(data, len, objs, e, f);
    const std::int64_t bytes = font_table_bytes(*f);
    // A record that memory ran short for is not kept: a later page may
    // read the font whole.
    if (f->short_of_memory || free_slot < 0 || bytes > kFontCacheMaxBytes - c->table_bytes ||
        !grow(&c->items, c->count, &c->cap, kFontCacheMaxFonts))
        return false;
    c->items[c->count] = font_cache_item{entry, *f};
    c->slots[free_slot] = c->count;
    ++c->count;
    c->table_bytes += bytes;
    return true;
}

const name_table* font_cache_find_names(const font_cache* c, const std::uint8_t* data,
                                        const objvec& objs, const dict_span& res, pair_kind kind) {
    if (!made_for(c, data, objs)) return nullptr;
    std::int32_t free_slot = -1;
    const std::int32_t i = find_dict(*c, res, kind, &free_slot);
    return i >= 0 ? c->dicts[i].names : nullptr;
}

const name_table* font_cache_keep_names(font_cache* c, const std::uint8_t* data,
                                        const objvec& objs, const dict_span& res, name_table* t,
                                        pair_kind kind) {
    if (!made_for(c, data, objs)) return nullptr;
    if (!c->dict_slots && !(c->dict_slots = new_slots())) return nullptr;
    std::int32_t free_slot = -1;
    if (find_dict(*c, res, kind, &free_slot) >= 0 || free_slot < 0) return nullptr;
    const std::int64_t bytes =
        static_cast<std::int64_t>(sizeof(name_ref)) * t->cap +
        (t->index.slots ? static_cast<std::int64_t>(sizeof(std::uint64_t)) << t->index.bits : 0);
    if (bytes > kFontCacheMaxBytes - c->table_bytes ||
        !grow(&c->dicts, c->dict_count, &c->dict_cap, kFontCacheMaxDicts))
        return nullptr;
    auto* kept = static_cast<name_table*>(std::malloc(sizeof(name_table)));
    if (!kept) return nullptr;
    *kept = *t;
    *t = name_table{};
    c->dicts[c->dict_count] = font_pairs{res, kind, kept};
    c->dict_slots[free_slot] = c->dict_count;
    c->table_bytes += bytes;
    ++c->dict_count;
    return kept;
}

}  // namespace lectern
