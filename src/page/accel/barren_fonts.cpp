#include "page/accel/barren_fonts.h"

#include <cstdlib>


namespace lectern {
namespace {

// More forms than this cannot be found by name on one page (16 resource
// dictionaries of at most 128 names), so the list never needs more.
constexpr std::int32_t kMaxBarren = 16 * 128;

}  // namespace

bool barren_fonts_has(const barren_fonts& b, const font_dict_ref& d) {
    for (std::int32_t i = 0; i < b.count; ++i)
        if (b.items[i].buf == d.buf && b.items[i].pos == d.pos && b.items[i].end == d.end)
            return true;
    return false;
}

void barren_fonts_add(barren_fonts* b, const font_dict_ref& d) {
    if (b->count >= kMaxBarren) return;
    if (b->count == b->cap) {
        const std::int32_t cap = b->cap == 0 ? 16 : b->cap * 2;
        void* p = std::realloc(b->items, static_cast<std::size_t>(cap) * sizeof(font_dict_ref));
        if (!p) return;
        b->items = static_cast<font_dict_ref*>(p);
        b->cap = cap;
    }
    b->items[b->count++] = d;
}

void barren_fonts_free(barren_fonts* b) {
    std::free(b->items);
    *b = {};
}

}  // namespace lectern
