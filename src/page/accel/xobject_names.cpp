#include "page/accel/xobject_names.h"

#include <cstdlib>
#include <cstring>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "page/accel/font_cache.h"
#include "page/dict_read.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {

int read_xobject_pairs(const page_ctx* ctx, const res_dict& r, char (*names)[kNameRefNameSize],
                       std::int64_t* numbers) {
    for (std::int64_t k = find_name(r.buf, r.end, r.off, r.end, "XObject"); k >= 0;
         k = find_name(r.buf, r.end, k + 1, r.end, "XObject")) {
        const std::int64_t v = skip_ws(r.buf, k + 8, r.end);
        if (v >= r.end) return 0;
        if (r.buf[v] == '<') return parse_name_refs(r.buf, r.end, v, names, numbers);
        if (!is_digit(r.buf[v])) continue;  // e.g. the value of /Type
        const std::int64_t n = positive_int_at(r.buf, r.end, v);
        if (n <= 0) continue;
        const obj_entry* d = find_obj(*ctx->objs, n);
        dict_span span;
        if (!d || !dict_span_of(ctx->data, ctx->len, *d, &span)) return 0;
        return parse_name_refs(span.buf, span.end, span.start, names, numbers);
    }
    return 0;
}

std::uint32_t xobject_name_hash(const char* name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<std::uint8_t>(*p)) * 16777619u;
    return h;
}

void xobject_tables_fill(page_ctx* ctx) {
    if (!ctx->objs) return;
    for (std::int32_t i = 0; i < ctx->nres && i < kMaxResDicts; ++i) {
        if (ctx->xobject_tables[i]) continue;
        auto* t = static_cast<xobject_pairs*>(std::malloc(sizeof(xobject_pairs)));
        if (!t) return;
        const res_dict& r = ctx->res[i];
        // A dictionary inherited by many pages is read once for the document.
        if (const font_pairs* kept = font_cache_find_pairs(ctx->cache, ctx->data, *ctx->objs,
                                                           r.buf, r.end, r.off,
                                                           pair_kind::xobject)) {
            t->count = kept->rows;
            const auto n = static_cast<std::size_t>(kept->rows);
            if (n > 0) {
                std::memcpy(t->names, kept->names, n * sizeof t->names[0]);
                std::memcpy(t->numbers, kept->numbers, n * sizeof t->numbers[0]);
            }
        } else {
            t->count = read_xobject_pairs(ctx, r, t->names, t->numbers);
            font_cache_keep_pairs(ctx->cache, ctx->data, *ctx->objs, r.buf, r.end, r.off,
                                  t->names, t->numbers, t->count, pair_kind::xobject);
        }
        for (int k = 0; k < t->count; ++k) t->hash[k] = xobject_name_hash(t->names[k]);
        ctx->xobject_tables[i] = t;
    }
}

std::int64_t xobject_pairs_find(const xobject_pairs& t, const char* name) {
    const std::uint32_t h = xobject_name_hash(name);
    for (int k = 0; k < t.count; ++k)
        if (t.hash[k] == h && std::strcmp(t.names[k], name) == 0) return t.numbers[k];
    return -1;
}

void xobject_tables_free(page_ctx* ctx) {
    for (xobject_pairs*& t : ctx->xobject_tables) {
        std::free(t);
        t = nullptr;
    }
}

}  // namespace lectern
