#include "page/accel/dict_tables.h"

#include <cstdlib>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "page/dict_read.h"
#include "syntax/bytes.h"
#include "syntax/name_refs.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// The rows of the Font dictionary that the resource dictionary names: the
// first Font key whose value is a dictionary or a positive reference
// decides; no rows when there is none. False when memory ran out.
bool read_font_rows(const page_ctx* ctx, const dict_span& res, name_ref_list* out) {
    const std::uint8_t* buf = res.buf;
    const std::int64_t end = res.end;
    std::int64_t from = res.start;
    for (;;) {
        const std::int64_t k = find_name(buf, end, from, end, "Font");
        if (k < 0) return true;
        std::int64_t p = skip_ws(buf, k + 5, end);
        if (p >= end) return true;
        if (buf[p] == '<') return parse_name_refs(buf, end, p, out);
        if (is_digit(buf[p])) {
            const std::int64_t num = parse_int_at(buf, end, &p);
            if (num > 0) {
                const obj_entry* e = find_obj(*ctx->objs, num);
                dict_span s;
                if (!e || !dict_span_of(ctx->data, ctx->len, *e, &s)) return true;
                return parse_name_refs(s.buf, s.end, s.start, out);
            }
        }
        from = k + 1;
    }
}

// The rows that the first XObject key with a dictionary or a reference as
// its value gives; false when memory ran out.
bool read_xobject_rows(const page_ctx* ctx, const dict_span& r, name_ref_list* out) {
    for (std::int64_t k = find_name(r.buf, r.end, r.start, r.end, "XObject"); k >= 0;
         k = find_name(r.buf, r.end, k + 1, r.end, "XObject")) {
        const std::int64_t v = skip_ws(r.buf, k + 8, r.end);
        if (v >= r.end) return true;
        if (r.buf[v] == '<') return parse_name_refs(r.buf, r.end, v, out);
        if (!is_digit(r.buf[v])) continue;  // e.g. the value of /Type
        const std::int64_t n = positive_int_at(r.buf, r.end, v);
        if (n <= 0) continue;
        const obj_entry* d = find_obj(*ctx->objs, n);
        dict_span span;
        if (!d || !dict_span_of(ctx->data, ctx->len, *d, &span)) return true;
        return parse_name_refs(span.buf, span.end, span.start, out);
    }
    return true;
}

bool read_table(const page_ctx* ctx, const dict_span& res, pair_kind kind, name_table* out) {
    name_ref_list rows;
    const bool ok = kind == pair_kind::font ? read_font_rows(ctx, res, &rows) : read_xobject_rows(ctx, res, &rows);
    if (!ok) {
        name_ref_list_free(&rows);
        return false;
    }
    return name_table_take(out, &rows, kind == pair_kind::font ? ctx->objs : nullptr);
}

}  // namespace

bool dict_table_add(page_ctx* ctx, page_names* names, const dict_span& res, pair_kind kind) {
    // A dictionary inherited by many pages is read once for the document.
    if (const name_table* kept =
            font_cache_find_names(ctx->cache, ctx->data, *ctx->objs, res, kind))
        return page_names_add(names, kept, false);
    name_table t;
    if (!read_table(ctx, res, kind, &t)) {
        name_table_free(&t);
        return false;
    }
    if (const name_table* kept =
            font_cache_keep_names(ctx->cache, ctx->data, *ctx->objs, res, &t, kind))
        return page_names_add(names, kept, false);
    // Beyond the cache's budgets: the page holds the table, at its size.
    if (t.count == 0) {
        name_table_free(&t);
        return page_names_add(names, nullptr, false);
    }
    if (t.cap > t.count) {
        void* rows = std::realloc(t.rows, sizeof(name_ref) * static_cast<std::size_t>(t.count));
        if (rows) {
            t.rows = static_cast<name_ref*>(rows);
            t.cap = t.count;
        }
    }
    auto* own = static_cast<name_table*>(std::malloc(sizeof(name_table)));
    if (!own) {
        name_table_free(&t);
        return false;
    }
    *own = t;
    return page_names_add(names, own, true);
}

}  // namespace lectern
