// The fonts of one call, looked up by their entry in the object index.
#include "page/font_cache.h"

#include <cstdlib>

namespace lectern {
namespace {

// Twice the most fonts kept, so probes stay short.
constexpr std::int32_t kSlots = 2 * kFontCacheMaxFonts;

std::int32_t slot_of(std::int64_t entry) {
    // Fibonacci hashing of the index; kSlots is a power of two.
    const std::uint64_t h = static_cast<std::uint64_t>(entry) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::int32_t>(h >> 51) & (kSlots - 1);
}
static_assert((kSlots & (kSlots - 1)) == 0 && kSlots == (1 << 13));

// Index of entry's item, or -1; *free_slot gets the slot where it would go.
std::int32_t find_item(const font_cache& c, std::int64_t entry, std::int32_t* free_slot) {
    for (std::int32_t s = slot_of(entry), n = 0; n < kSlots; s = (s + 1) & (kSlots - 1), ++n) {
        const std::int32_t i = c.slots[s];
        if (i < 0) {
            *free_slot = s;
            return -1;
        }
        if (c.items[i].entry == entry) return i;
    }
    *free_slot = -1;
    return -1;
}

bool ensure_slots(font_cache* c) {
    if (c->slots) return true;
    c->slots = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * kSlots));
    if (!c->slots) return false;
    for (std::int32_t s = 0; s < kSlots; ++s) c->slots[s] = -1;
    return true;
}

bool ensure_room(font_cache* c) {
    if (c->count < c->cap) return true;
    const std::int32_t cap = c->cap == 0 ? 16 : c->cap * 2;
    if (cap > kFontCacheMaxFonts) return false;
    void* p = std::realloc(c->items, sizeof(font_cache_item) * static_cast<std::size_t>(cap));
    if (!p) return false;
    c->items = static_cast<font_cache_item*>(p);
    c->cap = cap;
    return true;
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
    std::free(c->items);
    std::free(c->slots);
    *c = font_cache{};
}

bool font_cache_load(font_cache* c, const std::uint8_t* data, std::int64_t len,
                     const objvec& objs, const obj_entry& e, font_info* f) {
    // The key is the entry's place in the index, so only entries of the
    // index the cache was made for can be looked up.
    const bool usable = c && c->objs == &objs && c->data == data && c->len == len &&
                        objs.items && &e >= objs.items && &e < objs.items + objs.count;
    if (!usable || !ensure_slots(c)) {
        font_parse(data, len, objs, e, f);
        return false;
    }
    const std::int64_t entry = &e - objs.items;
    std::int32_t free_slot = -1;
    const std::int32_t hit = find_item(*c, entry, &free_slot);
    if (hit >= 0) {
        *f = c->items[hit].font;
        return true;
    }
    font_parse(data, len, objs, e, f);
    const std::int64_t bytes = font_table_bytes(*f);
    if (free_slot < 0 || bytes > kFontCacheMaxBytes - c->table_bytes || !ensure_room(c))
        return false;
    c->items[c->count] = font_cache_item{entry, *f};
    c->slots[free_slot] = c->count;
    ++c->count;
    c->table_bytes += bytes;
    return true;
}

}  // namespace lectern
