#include "page/dict_read.h"

#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {

bool span_of(const std::uint8_t* data, std::int64_t len, const obj_entry& e, dict_span* out) {
    if (!dict_span_of(data, len, e, out)) return false;
    const std::int64_t limit = e.in_objstm ? e.bytes_len : len;
    if (!out->buf || out->start < 0 || out->start > limit) return false;
    if (out->end > limit) out->end = limit;
    if (out->end < out->start) out->end = out->start;
    return true;
}

std::int64_t positive_int_at(const std::uint8_t* buf, std::int64_t end, std::int64_t pos) {
    pos = skip_ws(buf, pos, end);
    if (pos >= end || !is_digit(buf[pos])) return -1;
    const std::int64_t n = parse_int_at(buf, end, &pos);
    return n > 0 ? n : -1;
}

void res_add(page_ctx* ctx, const res_dict& r) {
    for (std::int32_t i = 0; i < ctx->nres; ++i)
        if (ctx->res[i].buf == r.buf && ctx->res[i].off == r.off) return;
    if (ctx->nres >= kMaxResDicts) return;
    ctx->res[ctx->nres++] = r;
}

}  // namespace lectern
