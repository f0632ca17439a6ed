/*
 * Brings the page's XObject name tables level with its resource list, then resolves the name
 * through them and keeps the number in its row.
 */
#include "page/accel/xobject_names.h"

#include "page/accel/dict_tables.h"
#include "page/accel/page_names.h"

namespace lectern {

std::int64_t xobject_number(page_ctx* ctx, const std::uint8_t* name, std::int32_t len) {
    if (!ctx->objs || len >= kNameRefNameSize) return -1;
    for (page_names& x = ctx->xobjects; x.tables.count < ctx->nres;) {
        if (!dict_table_add(ctx, &x, ctx->res[x.tables.count], pair_kind::xobject)) {
            ctx->short_of_memory = 1;
            return -1;
        }
    }
    std::int64_t num = -1;
    const std::int32_t i = page_names_lookup(&ctx->xobjects, name, len, &num);
    if (i < 0) {
        ctx->short_of_memory = 1;
        return -1;
    }
    page_name& row = ctx->xobjects.rows[i];
    // When no table has the name, num is -1 and the row stays unset, so a later call can still set
    // it.
    if (row.value < 0) row.value = num;
    return row.value;
}

}  // namespace lectern
