// What names does a resource dictionary's Font or XObject entry give? Taken
// from the kept document's cache when it has them, else read now (and given
// to the cache when it has room), so that pages sharing a dictionary read
// it once.
// Bound: one table per dictionary and kind; the cache's budgets.
// Held against extraction without a cache by the SameText tests of
// tests/font_cache_test.cpp, and by FontsFontTable
// (tests/fonts_font_table_test.cpp).
#pragma once

#include <cstdint>

#include "doc/dict_span.h"
#include "page/accel/font_cache.h"
#include "page/accel/page_names.h"
#include "page/accel/name_table.h"
#include "page/page_ctx.h"

namespace lectern {

// Registers in names the table of the given kind for the resource dictionary
// res. A Font table maps each name to the first of its rows
// whose object is in the index (a row of a missing object is passed over);
// an XObject table to its first row. False when memory ran out.
bool dict_table_add(page_ctx* ctx, page_names* names, const dict_span& res, pair_kind kind);

}  // namespace lectern
