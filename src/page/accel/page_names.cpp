/*
 * Gives each name looked up a stable row number and finds its number in the registered tables, the
 * earliest table winning. A row remembers how many tables were already searched, so a later lookup
 * tries only newer ones. Once the probes spent outgrow a budget, all tables are merged into one
 * and lookups use that from then on.
 */
#include "page/accel/page_names.h"

#include <cstdlib>
#include <cstring>

namespace lectern {
namespace {

// A probe budget below which merging would cost more than it saves.
constexpr std::int64_t kProbesBeforeMerging = 4096;

// Resumes at merged_upto. After a failure the same table is gone through again, which is harmless
// because names already mapped are kept.
bool merge_tables(page_names* p) {
    for (; p->merged_upto < p->tables.count; ++p->merged_upto) {
        const name_table* t = p->tables.items[p->merged_upto];
        for (std::int32_t i = 0; t && i < t->count; ++i)
            if (!name_table_add(&p->merged, t->rows[i].name, t->rows[i].len, t->rows[i].number))
                return false;
    }
    return true;
}

// Room for len more bytes of names (and a block even for none, so that a
// row's bytes are never looked for through a null pointer).
bool grow_names(page_names* p, std::int32_t len) {
    // With cap 256, 250 bytes used and 20 wanted, 6 are left, so the block doubles to 512.
    if (p->names && p->names_cap - p->names_len >= len) return true;
    std::int64_t cap = p->names_cap == 0 ? 256 : p->names_cap;
    while (cap - p->names_len < len) {
        if (cap > INT64_MAX / 2) return false;
        cap *= 2;
    }
    void* m = std::realloc(p->names, static_cast<std::size_t>(cap));
    if (!m) return false;
    p->names = static_cast<std::uint8_t*>(m);
    p->names_cap = cap;
    return true;
}

std::int32_t row_of(page_names* p, const std::uint8_t* name, std::int32_t len, std::uint32_t h) {
    const std::int32_t i = slot_index_find(p->index, h, [&](std::int32_t k) {
        const page_name& r = p->rows[k];
        return r.len == len && std::memcmp(p->names + r.at, name, static_cast<std::size_t>(len)) == 0;
    });
    // A row is made even for a name that no table has, so that the miss is remembered too.
    if (i >= 0) return i;
    if (p->count == p->cap) {
        if (p->cap > INT32_MAX / 2) return -1;
        const std::int32_t cap = p->cap == 0 ? 16 : p->cap * 2;
        void* m = std::realloc(p->rows, sizeof(page_name) * static_cast<std::size_t>(cap));
        if (!m) return -1;
        p->rows = static_cast<page_name*>(m);
        p->cap = cap;
    }
    // Name room comes first: the index must not gain a row whose bytes could not be stored.
    if (!grow_names(p, len) || !slot_index_add(&p->index, h, p->count)) return -1;
    page_name& r = p->rows[p->count];
    r = page_name{};
    r.len = len;
    // An offset rather than a pointer, as growing names may move the block.
    r.at = p->names_len;
    if (len > 0) std::memcpy(p->names + r.at, name, static_cast<std::size_t>(len));
    p->names_len += len;
    return p->count++;
}

}  // namespace

bool page_names_add(page_names* p, const name_table* t, bool owned) {
    if (!name_table_list_add(&p->tables, t, owned)) return false;
    if (t) p->table_rows += t->count;
    // Once merging, lookups read only the merged table, so a new table has to go in at once.
    return !p->merging || merge_tables(p);
}

std::int32_t page_names_lookup(page_names* p, const std::uint8_t* name, std::int32_t len,
                               std::int64_t* num) {
    *num = -1;
    if (len < 0 || len >= kNameRefNameSize) return -1;
    const std::uint32_t h = hash_bytes(name, static_cast<std::size_t>(len));
    const std::int32_t i = row_of(p, name, len, h);
    if (i < 0) return -1;
    page_name& r = p->rows[i];
    if (r.value >= 0 || r.checked == p->tables.count) return i;
    // Counts the worst case of this walk. With 30 rows in all the budget is 4126 probes, and a
    // lookup that could reach 4127 merges instead.
    if (!p->merging && p->probes + (p->tables.count - r.checked) >
                           p->table_rows + kProbesBeforeMerging) {
        p->merging = true;
        if (!merge_tables(p)) return -1;
    }
    if (p->merging) {
        *num = name_table_find(p->merged, name, len, h);
    } else {
        for (std::int32_t t = r.checked; t < p->tables.count && *num < 0; ++t) {
            ++p->probes;
            if (const name_table* table = p->tables.items[t])
                *num = name_table_find(*table, name, len, h);
        }
    }
    // Set even when the walk stopped early at a hit. The number is thus handed out once: the next
    // lookup, with no table added, returns the row with *num at -1.
    r.checked = p->tables.count;
    return i;
}

void page_names_free(page_names* p) {
    name_table_list_free(&p->tables);
    std::free(p->rows);
    std::free(p->names);
    slot_index_free(&p->index);
    name_table_free(&p->merged);
    *p = page_names{};
}

}  // namespace lectern
