// What a name selected on a page stands for, kept for the next Tf or Do of
// the same name. A name is looked up in the page's tables (one per
// resource dictionary, in the order they were registered) only from the
// first table it has not yet been looked up in, so each pair of a name and
// a table costs one probe per page however often the name is selected.
#pragma once

#include <cstdint>

#include "page/name_table.h"
#include "page/slot_index.h"
#include "syntax/name_refs.h"

namespace lectern {

struct name_memo_row {
    std::int64_t value = -1;  // what the name stands for; -1: not found in tables [0, checked)
    std::int32_t checked = 0;
    std::int32_t len = 0;
    char name[kNameRefNameSize];
};

struct name_memo {
    name_memo_row* rows = nullptr;  // std::malloc block; owned
    std::int32_t count = 0;
    std::int32_t cap = 0;
    slot_index index;               // of rows by name
};

// The row of name (len < kNameRefNameSize), added with value -1 when there
// is none; -1 when memory ran out.
std::int32_t name_memo_row_of(name_memo* m, const std::uint8_t* name, std::int32_t len);

// The number of the first of tables[from, count) that maps name, with *at
// set to that table's index; -1 (and *at = count) when none does.
std::int64_t name_tables_find(const name_table* const* tables, std::int32_t from,
                              std::int32_t count, const std::uint8_t* name, std::int32_t len,
                              std::int32_t* at);

void name_memo_free(name_memo* m);

}  // namespace lectern
