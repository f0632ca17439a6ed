#include <algorithm>
#include <array>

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

// The digit of each byte, or kNotDigit for bytes outside "!".."u" ("z" and
// "~" among them).
constexpr std::uint8_t kNotDigit = 0x80;
constexpr std::array<std::uint8_t, 256> kDigit = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = c >= '!' && c <= 'u' ? static_cast<std::uint8_t>(c - '!') : kNotDigit;
    return t;
}();

// Decodes whole groups of five digits from in[*i, n) while they come; stops
// at the first five bytes that are not all digits, leaving them to the
// byte-by-byte loop. False, with the output released, when it could not
// grow.
bool whole_groups(const std::uint8_t* in, std::int64_t n, std::int64_t* i, stage_output* o) {
    std::int64_t at = *i;
    std::int64_t len = o->len;
    // Groups end at or before this without growing the block.
    std::int64_t limit = std::min(o->cap, kMaxStreamBytes);
    while (n - at >= 5) {
        const std::uint32_t d0 = kDigit[in[at]], d1 = kDigit[in[at + 1]], d2 = kDigit[in[at + 2]],
                            d3 = kDigit[in[at + 3]], d4 = kDigit[in[at + 4]];
        if ((d0 | d1 | d2 | d3 | d4) & kNotDigit) break;
        if (limit - len < 4) {
            o->len = len;
            if (!room_for_group(o)) return false;
            limit = std::min(o->cap, kMaxStreamBytes);
        }
        const std::uint32_t acc = (((d0 * 85 + d1) * 85 + d2) * 85 + d3) * 85 + d4;
        std::uint8_t* const q = o->data + len;
        q[0] = static_cast<std::uint8_t>(acc >> 24);
        q[1] = static_cast<std::uint8_t>(acc >> 16);
        q[2] = static_cast<std::uint8_t>(acc >> 8);
        q[3] = static_cast<std::uint8_t>(acc);
        len += 4;
        at += 5;
    }
    o->len = len;
    *i = at;
    return true;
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
        if (count == 0) {
            if (!whole_groups(in, n, &i, &o)) return stage_failed(o);
            if (i == n) break;
        }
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
