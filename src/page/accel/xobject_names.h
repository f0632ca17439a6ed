// Which object does a name of a resource dictionary's XObject entry stand
// for? Read once per resource dictionary rather than per Do. A page may
// paint forms many thousands of times; reading the XObject dictionary
// afresh for every Do would cost its whole size each time. With the kept
// document's cache the rows are read once for all pages that share them.
// Bound: one table per resource dictionary of a page.
// Held by tests/forms_test.cpp (which Do runs what) and
// FontCache.SameTextThroughSharedXObjectRows (the same text with and
// without the cache, tests/font_cache_test.cpp).
#pragma once

#include <cstdint>

#include "page/page_ctx.h"
#include "syntax/name_refs.h"

namespace lectern {

// The pairs that the XObject key of one resource dictionary gives, as
// parse_name_refs reads them (count 0 when the key gives none).
struct xobject_pairs {
    std::int32_t count = 0;
    std::uint32_t hash[kNameRefRows];
    std::int64_t numbers[kNameRefRows];
    char names[kNameRefRows][kNameRefNameSize];
};

// Reads the pairs that the XObject key of r gives into the rows; returns
// their count.
int read_xobject_pairs(const page_ctx* ctx, const res_dict& r, char (*names)[kNameRefNameSize],
                       std::int64_t* numbers);

// Makes sure every res entry has its table, taking the rows from ctx->cache
// when it has them (entries whose table cannot be allocated are left
// without one and read afresh by the lookup).
void xobject_tables_fill(page_ctx* ctx);

// The object number of name in one table, or -1.
std::int64_t xobject_pairs_find(const xobject_pairs& t, const char* name);

std::uint32_t xobject_name_hash(const char* name);

void xobject_tables_free(page_ctx* ctx);

}  // namespace lectern
