// Which table of the page first has a name, and what does it stand for?
// The names a page selects (fonts by Tf, forms by Do) and what they stand
// for. The page's tables (one per resource dictionary, in the order they
// were registered) are searched in order and the first that has a name
// decides. A name is looked for only in the tables registered since it was
// last looked up, so each pair of a name and a table costs one probe per
// page however often the name is selected; and once the probes outnumber
// the tables' rows, the rows are merged into one table of the page, so
// that a page with both many tables and many names stays linear.
// Bound: probes and merged rows linear in the rows and lookups of the page.
// Held against the plain search of every table in order by
// PageNames.SameAsSearchingEveryTableInOrder (tests/page_names_test.cpp).
#pragma once

#include <cstdint>

#include "page/accel/name_table.h"
#include "page/accel/slot_index.h"
#include "syntax/name_refs.h"

namespace lectern {

struct page_name {
    std::int64_t value = -1;  // the caller's; -1: not set
    std::int32_t checked = 0; // tables [0, checked) do not have the name
    std::int32_t len = 0;
    std::int64_t at = 0;      // the name's bytes: names[at, at + len)
};

struct page_names {
    name_table_list tables;          // owned
    page_name* rows = nullptr;       // std::malloc block; owned
    // The rows' names side by side, each at its length: a page may look up
    // many names, most of them short.
    std::uint8_t* names = nullptr;   // std::malloc block; owned
    std::int64_t names_len = 0;
    std::int64_t names_cap = 0;
    std::int32_t count = 0;
    std::int32_t cap = 0;
    slot_index index;                // of rows by name; owned
    name_table merged;               // the rows of tables[0, merged_upto), first come; owned
    std::int32_t merged_upto = 0;
    bool merging = false;            // every table is merged as it comes
    std::int64_t table_rows = 0;
    std::int64_t probes = 0;
};

// Registers t after the tables before it (taken over when owned); false
// when memory ran out.
bool page_names_add(page_names* p, const name_table* t, bool owned);

// The row of name (len < kNameRefNameSize), added when new; -1 when memory
// ran out. When the row's value is not set, *num is the number that the
// first table with the name gives (-1: none has it), for the caller to make
// the value of.
std::int32_t page_names_lookup(page_names* p, const std::uint8_t* name, std::int32_t len,
                               std::int64_t* num);

void page_names_free(page_names* p);

}  // namespace lectern
