/*
 * Finds or appends a name's row through a hash index, and searches name tables in order for a
 * name. The index holds row numbers, not pointers, so it stays valid when realloc moves the rows;
 * a row pointer held across an add may not. Names are copied into their rows.
 */
#include "page/name_memo.h"

#include <cstdlib>
#include <cstring>

namespace lectern {

std::int32_t name_memo_row_of(name_memo* m, const std::uint8_t* name, std::int32_t len) {
    if (len < 0 || len >= kNameRefNameSize) return -1;
    const std::uint32_t h = hash_bytes(name, static_cast<std::size_t>(len));
    const std::int32_t i = slot_index_find(m->index, h, [&](std::int32_t k) {
        const name_memo_row& r = m->rows[k];
        return r.len == len && std::memcmp(r.name, name, static_cast<std::size_t>(len)) == 0;
    });
    if (i >= 0) return i;
    if (m->count == m->cap) {
        // Capacity goes 16, 32, 64; this stops the doubling from overflowing.
        if (m->cap > INT32_MAX / 2) return -1;
        const std::int32_t cap = m->cap == 0 ? 16 : m->cap * 2;
        void* p = std::realloc(m->rows, sizeof(name_memo_row) * static_cast<std::size_t>(cap));
        if (!p) return -1;
        m->rows = static_cast<name_memo_row*>(p);
        m->cap = cap;
    }
    // Indexed before count grows, so a failed add leaves the row uncounted and its space free for
    // the next name.
    if (!slot_index_add(&m->index, h, m->count)) return -1;
    name_memo_row& r = m->rows[m->count];
    r = name_memo_row{};
    r.len = len;
    std::memcpy(r.name, name, static_cast<std::size_t>(len));
    return m->count++;
}

std::int64_t name_tables_find(const name_table* const* tables, std::int32_t from,
                              std::int32_t count, const std::uint8_t* name, std::int32_t len,
                              std::int32_t* at) {
    for (std::int32_t t = from; t < count; ++t) {
        if (!tables[t]) continue;
        const std::int64_t n = name_table_find(*tables[t], name, len);
        // Zero is a valid value; only negatives move on to the next table.
        if (n >= 0) {
            *at = t;
            return n;
        }
    }
    *at = count;
    return -1;
}

void name_memo_free(name_memo* m) {
    std::free(m->rows);
    slot_index_free(&m->index);
    *m = name_memo{};
}

}  // namespace lectern
