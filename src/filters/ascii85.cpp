#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

// Nonzero when one of the eight bytes at p lies outside "!".."u". Each byte
// is tested in its own lane: below 0x80 with its top bit cleared, the two
// sums carry into that bit exactly when the byte reaches "!" or passes "u",
// and never into the next lane.
std::uint64_t non_digits8(const std::uint8_t* p) {
    constexpr std::uint64_t kLanes = 0x0101010101010101;
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t low = w & (0x7F * kLanes);
    const std::uint64_t from_bang = low + (0x80 - '!') * kLanes;
    const std::uint64_t past_u = low + (0x80 - 'u' - 1) * kLanes;
    return (w | ~from_bang | past_u) & (0x80 * kLanes);
}

// The group of five digits at p, taken as digits: its bytes' weighted sum
// less the weighted sum of five "!" (modulo 2^32, as the digits' own sum
// wraps).
std::uint32_t group_value(const std::uint8_t* p) {
    constexpr std::uint32_t kBangs = '!' * (52200625u + 614125u + 7225u + 85u + 1u);
    return p[0] * 52200625u + p[1] * 614125u + p[2] * 7225u + p[3] * 85u + p[4] - kBangs;
}

// Stores v's four bytes at q, most significant first.
void put_be32(std::uint8_t* q, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little)
        v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    std::memcpy(q, &v, 4);
}

// Decodes whole groups of five digits from in[*i, n) while they come; stops
// at the first five bytes that are not all digits, leaving them to the
// byte-by-byte loop. False, with the output released, when it could not
// grow.
bool whole_groups(const std::uint8_t* in, std::int64_t n, std::int64_t* i, stage_output* o) {
    std::int64_t at = *i;
    std::int64_t len = o->len;
    // Groups end at or before this without growing the block.
    std::int64_t limit = std::min(o->cap, kMaxStreamBytes);
    // Four groups at a time while twenty digits come and sixteen bytes fit
    // (the last two tests of eight bytes overlap); where the block must
    // grow, the loop below grows it.
    const std::int64_t steps = std::min((n - at) / 20, (limit - len) / 16);
    const std::uint8_t* p = in + at;
    std::uint8_t* q = o->data + len;
    std::int64_t done = 0;
    for (; done < steps; ++done, p += 20, q += 16) {
        if (non_digits8(p) | non_digits8(p + 8) | non_digits8(p + 12)) break;
        put_be32(q, group_value(p));
        put_be32(q + 4, group_value(p + 5));
        put_be32(q + 8, group_value(p + 10));
        put_be32(q + 12, group_value(p + 15));
    }
    at += 20 * done;
    len += 16 * done;
    while (n - at >= 5) {
        const std::uint32_t d0 = kDigit[in[at]], d1 = kDigit[in[at + 1]], d2 = kDigit[in[at + 2]],
                            d3 = kDigit[in[at + 3]], d4 = kDigit[in[at + 4]];
        if ((d0 | d1 | d2 | d3 | d4) & kNotDigit) break;
        if (limit - len < 4) {
            o->len = len;
            if (!room_for_group(o)) return false;
            limit = std::min(o->cap, kMaxStreamBytes);
        }
        put_be32(o->data + len, (((d0 * 85 + d1) * 85 + d2) * 85 + d3) * 85 + d4);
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
