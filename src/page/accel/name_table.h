// Which value does a name of one resource dictionary map to? Names a page
// can select (fonts by Tf, forms by Do), each mapped to the first value
// given for it: resource dictionaries are searched in order and the first
// that has a name decides. A hashed table instead of a walk of the rows per
// lookup.
// Bound: one slot per row, lookups constant on average.
// Held against searching every row in order by PageNames.SameAsSearchingEveryTableInOrder
// (tests/page_names_test.cpp).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "page/accel/slot_index.h"
#include "syntax/name_refs.h"

namespace lectern {

struct name_table {
    name_ref* rows = nullptr;  // std::malloc block; owned (the names are not)
    std::int32_t count = 0;
    std::int32_t cap = 0;
    slot_index index;          // of rows by name
};

// Makes *t (empty) the table of rows, taking over their block: the first
// row of each name counts, and with objs only rows whose object is in that
// index. False when memory ran out.
bool name_table_take(name_table* t, name_ref_list* rows, const objvec* objs);

// Maps name to value unless it is mapped already; false when memory ran out.
bool name_table_add(name_table* t, const std::uint8_t* name, std::int32_t len, std::int64_t value);

// The value of name, or -1; h is hash_bytes of the name.
std::int64_t name_table_find(const name_table& t, const std::uint8_t* name, std::int32_t len,
                             std::uint32_t h);

void name_table_free(name_table* t);

// The tables of a page's resource dictionaries, in the order registered:
// borrowed from the document's cache, or owned by the page.
struct name_table_list {
    const name_table** items = nullptr;  // std::malloc block; owned; entries may be null
    std::uint8_t* owned = nullptr;       // 1: items[i] is a std::malloc block of the list's
    std::int32_t count = 0;
    std::int32_t cap = 0;
};

// Appends t (taken over when owned); false when memory ran out, an owned
// t then freed.
bool name_table_list_add(name_table_list* l, const name_table* t, bool owned);

void name_table_list_free(name_table_list* l);

}  // namespace lectern
