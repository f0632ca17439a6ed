#include "page/accel/glyph_memo.h"

#include <cstddef>
#include <cstring>

namespace lectern {
namespace {

// The number of fields of an aggregate: the most initialisers it takes.
struct any_field {
    template <typename T>
    operator T() const;
};
template <typename T, typename... Fields>
constexpr std::size_t field_count() {
    if constexpr (requires { T{Fields{}..., any_field{}}; })
        return field_count<T, Fields..., any_field>();
    else
        return sizeof...(Fields);
}

// same_record compares 12 fields of font_info and leaves out 3 that no
// advance or text depends on: widths_owned (who frees widths), tu_pool_cap
// (room past tu_pool_len) and short_of_memory (such a font fails the page).
// A new field must be compared there or named here.
static_assert(field_count<font_info>() == 12 + 3, "a field of font_info is not in same_record");

// Every field that the advance or the text of a code depends on. Combined
// with "&" rather than "&&": a hit compares them all anyway.
bool same_record(const font_info& a, const font_info& b) {
    return (a.kind == b.kind) & (a.widths == b.widths) & (a.winansi == b.winansi) &
           (a.cid_widths == b.cid_widths) & (a.cid_width_count == b.cid_width_count) &
           (a.default_width == b.default_width) & (a.tu_map == b.tu_map) & (a.tu_map_cap == b.tu_map_cap) &
           (a.differences == b.differences) & (a.one_byte_codes == b.one_byte_codes) &
           (a.tu_pool == b.tu_pool) & (a.tu_pool_len == b.tu_pool_len);
}

}  // namespace

glyph_memo_font* memo_for(glyph_memo* m, const font_info& font) {
    // Runs of strings in one font are the rule: the last slot is tried first.
    glyph_memo_font* last = &m->fonts[m->last];
    if (last->used && same_record(last->font, font)) return last;
    for (int k = 0; k < kMemoFonts; ++k) {
        if (m->fonts[k].used && same_record(m->fonts[k].font, font)) {
            m->last = k;
            return &m->fonts[k];
        }
    }
    m->last = m->next;
    glyph_memo_font* f = &m->fonts[m->next];
    m->next = (m->next + 1) % kMemoFonts;
    f->font = font;
    f->used = true;
    std::memset(f->text_len, kMemoUnknown, sizeof f->text_len);
    f->known_count = 0;
    return f;
}

}  // namespace lectern
