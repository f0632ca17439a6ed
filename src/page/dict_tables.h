// The name tables of a page's resource dictionaries: the names that their
// Font or XObject entries give, taken from the call's cache when it has
// them, else read now (and given to the cache when it has room).
#pragma once

#include <cstdint>

#include "page/font_cache.h"
#include "page/page_names.h"
#include "page/name_table.h"
#include "page/page_ctx.h"

namespace lectern {

// Registers in names the table of the given kind for the resource dictionary
// at buf[start..end). A Font table maps each name to the first of its rows
// whose object is in the index (a row of a missing object is passed over);
// an XObject table to its first row. False when memory ran out.
bool dict_table_add(page_ctx* ctx, page_names* names, const std::uint8_t* buf,
                    std::int64_t end, std::int64_t start, pair_kind kind);

}  // namespace lectern
