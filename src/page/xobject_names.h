// The XObject names of a page's resource dictionaries, read once. A page
// may paint forms many thousands of times; reading the XObject dictionaries
// afresh for every Do would cost their whole size each time. With the
// call's cache the rows are read once for all pages that share them.
#pragma once

#include "page/page_ctx.h"
#include "syntax/name_refs.h"

namespace lectern {

// Reads the pairs that the XObject key of r gives into out (no rows when
// the key gives none); false when memory ran out.
bool read_xobject_pairs(const page_ctx* ctx, const res_dict& r, name_ref_list* out);

// Adds the names of every res entry not read yet to ctx->xobjects, in the
// order of res, taking the rows from ctx->cache when it has them. Memory
// running out marks the page short_of_memory.
void xobject_names_fill(page_ctx* ctx);

}  // namespace lectern
