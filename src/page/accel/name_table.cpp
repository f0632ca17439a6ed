/*
 * Maps names to numbers through an array of rows and a hash index of row numbers, the first row of
 * a name winning. A table either takes over the block of an existing list or grows row by row.
 * Rows point to name bytes held elsewhere, which must outlive the table. The table list keeps
 * tables in order and frees only those it owns.
 */
#include "page/accel/name_table.h"

#include <cstdlib>
#include <cstring>

#include "doc/lookup.h"

namespace lectern {
namespace {

std::int32_t find_row(const name_table& t, const std::uint8_t* name, std::int32_t len,
                      std::uint32_t h) {
    return slot_index_find(t.index, h, [&](std::int32_t i) {
        const name_ref& r = t.rows[i];
        return r.len == len && std::memcmp(r.name, name, static_cast<std::size_t>(len)) == 0;
    });
}

}  // namespace

// The block belongs to t from the start, even when false is returned, so the caller then frees t;
// rows is left empty.
bool name_table_take(name_table* t, name_ref_list* rows, const objvec* objs) {
    t->rows = rows->rows;
    t->cap = rows->cap;
    t->count = 0;
    const std::int32_t n = rows->count;
    *rows = name_ref_list{};
    // Kept rows move down in place: row i goes to t->count <= i.
    for (std::int32_t i = 0; i < n; ++i) {
        const name_ref r = t->rows[i];
        // Tested before duplicates, so a row without an object does not claim its name: for A=5,
        // A=9 with object 5 absent, A maps to 9.
        if (objs && !find_obj(*objs, r.number)) continue;
        const std::uint32_t h = hash_bytes(r.name, static_cast<std::size_t>(r.len));
        if (find_row(*t, r.name, r.len, h) >= 0) continue;
        if (!slot_index_add(&t->index, h, t->count)) return false;
        t->rows[t->count++] = r;
    }
    return true;
}

bool name_table_add(name_table* t, const std::uint8_t* name, std::int32_t len, std::int64_t value) {
    const std::uint32_t h = hash_bytes(name, static_cast<std::size_t>(len));
    if (find_row(*t, name, len, h) >= 0) return true;
    if (t->count == t->cap) {
        if (t->cap > INT32_MAX / 2) return false;
        const std::int32_t cap = t->cap == 0 ? 16 : t->cap * 2;
        void* p = std::realloc(t->rows, sizeof(name_ref) * static_cast<std::size_t>(cap));
        if (!p) return false;
        t->rows = static_cast<name_ref*>(p);
        t->cap = cap;
    }
    if (!slot_index_add(&t->index, h, t->count)) return false;
    t->rows[t->count++] = name_ref{name, len, value};
    return true;
}

std::int64_t name_table_find(const name_table& t, const std::uint8_t* name, std::int32_t len,
                             std::uint32_t h) {
    const std::int32_t i = find_row(t, name, len, h);
    return i >= 0 ? t.rows[i].number : -1;
}

void name_table_free(name_table* t) {
    std::free(t->rows);
    slot_index_free(&t->index);
    *t = name_table{};
}

namespace {

// The list holds const pointers, but an owned table is freed whole: its rows and index first, then
// its own block.
void free_owned(const name_table* t) {
    auto* own = const_cast<name_table*>(t);
    name_table_free(own);
    std::free(own);
}

}  // namespace

bool name_table_list_add(name_table_list* l, const name_table* t, bool owned) {
    if (l->count == l->cap) {
        // A cap of 0 marks overflow and takes the same path as a failed realloc.
        const std::int32_t cap = l->cap > INT32_MAX / 2 ? 0 : l->cap == 0 ? 16 : l->cap * 2;
        void* items = cap ? std::realloc(l->items, sizeof(name_table*) * static_cast<std::size_t>(cap))
                          : nullptr;
        if (items) l->items = static_cast<const name_table**>(items);
        void* flags = items ? std::realloc(l->owned, static_cast<std::size_t>(cap)) : nullptr;
        // Each new block is stored at once, since realloc has released the old one. cap rises only
        // after both have grown, so a failure between them merely repeats the first realloc next
        // time.
        if (flags) l->owned = static_cast<std::uint8_t*>(flags);
        if (!flags) {
            if (owned && t) free_owned(t);
            return false;
        }
        l->cap = cap;
    }
    l->items[l->count] = t;
    l->owned[l->count] = owned ? 1 : 0;
    ++l->count;
    return true;
}

void name_table_list_free(name_table_list* l) {
    for (std::int32_t i = 0; i < l->count; ++i)
        if (l->owned[i] && l->items[i]) free_owned(l->items[i]);
    std::free(l->items);
    std::free(l->owned);
    *l = name_table_list{};
}

}  // namespace lectern
