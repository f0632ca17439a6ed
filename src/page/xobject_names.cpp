#include "page/xobject_names.h"

#include "doc/lookup.h"
#include "page/dict_read.h"
#include "page/font_cache.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

bool add_rows(page_ctx* ctx, const name_ref* rows, std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k)
        if (!name_table_add(&ctx->xobjects, rows[k].name, rows[k].len, rows[k].number)) return false;
    return true;
}

// The names of one resource dictionary; false when memory ran out.
bool add_names_of(page_ctx* ctx, const res_dict& r) {
    // A dictionary inherited by many pages is read once per call.
    if (const font_pairs* kept = font_cache_find_pairs(ctx->cache, ctx->data, *ctx->objs, r.buf,
                                                       r.end, r.off, pair_kind::xobject))
        return add_rows(ctx, kept->rows, kept->count);
    name_ref_list rows;
    bool ok = read_xobject_pairs(ctx, r, &rows);
    if (ok) {
        font_cache_keep_pairs(ctx->cache, ctx->data, *ctx->objs, r.buf, r.end, r.off, rows.rows,
                              rows.count, pair_kind::xobject);
        ok = add_rows(ctx, rows.rows, rows.count);
    }
    name_ref_list_free(&rows);
    return ok;
}

}  // namespace

bool read_xobject_pairs(const page_ctx* ctx, const res_dict& r, name_ref_list* out) {
    out->count = 0;
    for (std::int64_t k = find_name(r.buf, r.end, r.off, r.end, "XObject"); k >= 0;
         k = find_name(r.buf, r.end, k + 1, r.end, "XObject")) {
        const std::int64_t v = skip_ws(r.buf, k + 8, r.end);
        if (v >= r.end) return true;
        if (r.buf[v] == '<') return parse_name_refs(r.buf, r.end, v, out);
        if (!is_digit(r.buf[v])) continue;  // e.g. the value of /Type
        const std::int64_t n = positive_int_at(r.buf, r.end, v);
        if (n <= 0) continue;
        const obj_entry* d = find_obj(*ctx->objs, n);
        dict_span span;
        if (!d || !span_of(ctx->data, ctx->len, *d, &span)) return true;
        return parse_name_refs(span.buf, span.end, span.start, out);
    }
    return true;
}

void xobject_names_fill(page_ctx* ctx) {
    if (!ctx->objs) return;
    for (; ctx->xobject_res_read < ctx->nres; ++ctx->xobject_res_read) {
        if (!add_names_of(ctx, ctx->res[ctx->xobject_res_read])) {
            ctx->short_of_memory = 1;
            return;
        }
    }
}

}  // namespace lectern
