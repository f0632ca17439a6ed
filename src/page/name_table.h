// Names a page can select (fonts by Tf, forms by Do), each mapped to the
// first value given for it: resource dictionaries are searched in order and
// the first that has a name decides.
#pragma once

#include <cstdint>

#include "page/slot_index.h"
#include "syntax/name_refs.h"

namespace lectern {

struct name_table {
    name_ref* rows = nullptr;  // std::malloc block; owned (the names are not)
    std::int32_t count = 0;
    std::int32_t cap = 0;
    slot_index index;          // of rows by name
};

// Maps name to value unless it is mapped already; false when memory ran out.
bool name_table_add(name_table* t, const std::uint8_t* name, std::int32_t len, std::int64_t value);

// The value of name, or -1.
std::int64_t name_table_find(const name_table& t, const std::uint8_t* name, std::int32_t len);

void name_table_free(name_table* t);

}  // namespace lectern
