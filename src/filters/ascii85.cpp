#include "filters/inline_decoders.h"
#include "filters/stage_output.h"

namespace lectern {
namespace {

using filter_detail::stage_failed;
using filter_detail::stage_output;

// Grows by twice the old size plus 8 until four more bytes fit.
bool room_for_group(stage_output* o) {
    if (!filter_detail::stage_output_within_bound(o, 4)) return false;
    std::int64_t cap = o->cap;
    while (cap - o->len < 4) {
        if (cap > (INT64_MAX - 8) / 2) {
            std::free(o->data);
            *o = {};
            return false;
        }
        cap = cap * 2 + 8;
    }
    return cap == o->cap || filter_detail::stage_output_resize(o, cap);
}

void put_group(stage_output* o, std::uint32_t acc, int count) {
    for (int k = 0; k < count; ++k) o->data[o->len++] = static_cast<std::uint8_t>(acc >> (24 - 8 * k));
}

}  // namespace

// "~" ends the data (what follows, ">" included, is not read); "z" between
// groups is four zero bytes; other bytes outside "!".."u" are skipped. A
// final group of 2 to 4 digits is completed with "u" digits and gives one
// byte fewer than its digits; a lone final digit is dropped.
int ascii85_decode(const std::uint8_t* in, std::int64_t n, std::uint8_t** out,
                   std::int64_t* out_len) {
    stage_output o;
    if (!filter_detail::stage_output_open(&o, 4 * n / 5 + 16)) return stage_failed(o);
    std::uint32_t acc = 0;  // wraps modulo 2^32 on digits that overflow
    int count = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::uint8_t c = in[i];
        if (c == '~') break;
        if (c == 'z' && count == 0) {
            if (!room_for_group(&o)) return stage_failed(o);
            put_group(&o, 0, 4);
            continue;
        }
        if (c < '!' || c > 'u') continue;
        acc = acc * 85 + static_cast<std::uint32_t>(c - '!');
        if (++count == 5) {
            if (!room_for_group(&o)) return stage_failed(o);
            put_group(&o, acc, 4);
            acc = 0;
            count = 0;
        }
    }
    if (count >= 2) {
        for (int k = count; k < 5; ++k) acc = acc * 85 + 84;
        if (!filter_detail::stage_output_within_bound(&o, count - 1)) return stage_failed(o);
        if (o.cap - o.len < count - 1 && !filter_detail::stage_output_resize(&o, o.len + 8)) return stage_failed(o);
        put_group(&o, acc, count - 1);
    }
    *out = o.data;
    *out_len = o.len;
    return 1;
}

}  // namespace lectern
