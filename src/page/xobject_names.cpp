/*
 * Resolves an XObject name to a number through tables of the page's resource dictionaries, added
 * when first needed, and a memo row that keeps the result.
 */
#include "page/xobject_names.h"

#include "page/dict_tables.h"
#include "page/name_memo.h"

namespace lectern {

std::int64_t xobject_number(page_ctx* ctx, const std::uint8_t* name, std::int32_t len) {
    if (!ctx->objs || len >= kNameRefNameSize) return -1;
    // The table count is also the index of the next dictionary to read, so later calls add only
    // new ones.
    for (name_table_list& l = ctx->xobject_tables; l.count < ctx->nres;) {
        const res_dict& r = ctx->res[l.count];
        if (!dict_table_add(ctx, &l, r.buf, r.end, r.off, pair_kind::xobject)) {
            ctx->short_of_memory = 1;
            return -1;
        }
    }
    const std::int32_t i = name_memo_row_of(&ctx->xobject_memo, name, len);
    if (i < 0) {
        ctx->short_of_memory = 1;
        return -1;
    }
    name_memo_row& row = ctx->xobject_memo.rows[i];
    // A negative value is looked up again, with the row's checked position passed along.
    if (row.value < 0) {
        std::int32_t at = 0;
        row.value = name_tables_find(ctx->xobject_tables.items, row.checked,
                                     ctx->xobject_tables.count, name, len, &at);
        row.checked = at;
    }
    return row.value;
}

}  // namespace lectern
