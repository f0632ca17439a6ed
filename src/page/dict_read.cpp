/*
 * Keeps the page's list of distinct resource dictionaries and finds a dictionary under a key,
 * inline or by reference. The list is an array that doubles as it fills, with a hash index beside
 * it that holds positions in the array, so a repeated dictionary is found without a scan.
 */
#include "page/dict_read.h"

#include <cstdlib>
#include <cstring>

#include "doc/lookup.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

bool grow_res(page_ctx* ctx) {
    if (ctx->nres < ctx->res_cap) return true;
    if (ctx->res_cap > INT32_MAX / 2) return false;
    const std::int32_t cap = ctx->res_cap == 0 ? 16 : 2 * ctx->res_cap;
    void* p = std::realloc(ctx->res, sizeof(dict_span) * static_cast<std::size_t>(cap));
    if (!p) return false;
    ctx->res = static_cast<dict_span*>(p);
    ctx->res_cap = cap;
    return true;
}

}  // namespace

std::int64_t positive_int_at(const std::uint8_t* buf, std::int64_t end, std::int64_t pos) {
    pos = skip_ws(buf, pos, end);
    if (pos >= end || !is_digit(buf[pos])) return -1;
    const std::int64_t n = parse_int_at(buf, end, &pos);
    return n > 0 ? n : -1;
}

void res_add(page_ctx* ctx, const dict_span& r) {
    const std::uint32_t h = hash_u64(reinterpret_cast<std::uintptr_t>(r.buf) ^
                                     (static_cast<std::uint64_t>(r.start) * 0x100000001B3ull));
    if (slot_index_find(ctx->res_index, h, [&](std::int32_t i) {
            return ctx->res[i].buf == r.buf && ctx->res[i].start == r.start;
        }) >= 0)
        return;
    // Room comes first, so the index never holds a position the array has no space for; nres rises
    // only once both steps succeed.
    if (!grow_res(ctx) || !slot_index_add(&ctx->res_index, h, ctx->nres)) {
        ctx->short_of_memory = 1;
        return;
    }
    ctx->res[ctx->nres++] = r;
}

bool dict_under_key(const page_ctx* ctx, const dict_span& in, const char* key, dict_span* out) {
    const std::uint8_t* buf = in.buf;
    const std::int64_t end = in.end;
    if (!ctx->objs || !buf) return false;
    const auto key_len = static_cast<std::int64_t>(std::strlen(key));
    for (std::int64_t k = find_name(buf, end, in.start, end, key); k >= 0; k = find_name(buf, end, k + 1, end, key)) {
        // Steps over the slash and the key: for Font at k = 10 the value is sought from 15.
        const std::int64_t v = skip_ws(buf, k + 1 + key_len, end);
        if (v >= end) return false;
        // The span starts at the inline value but keeps the outer end, as its own closing bracket
        // is not sought here.
        if (buf[v] == '<') {
            *out = {buf, v, end};
            return true;
        }
        const std::int64_t n = positive_int_at(buf, end, v);
        if (n <= 0) continue;
        const obj_entry* e = find_obj(*ctx->objs, n);
        // The first positive reference decides: if its object is missing, the search ends with
        // false and later occurrences are not tried.
        return e && dict_span_of(ctx->data, ctx->len, *e, out);
    }
    return false;
}

bool font_dict_of(const page_ctx* ctx, const dict_span& r, dict_span* out) {
    return dict_under_key(ctx, r, "Font", out);
}

}  // namespace lectern
