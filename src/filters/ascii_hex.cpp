#include "filters/inline_decoders.h"
#include "filters/stage_output.h"

namespace lectern {
namespace {

constexpr int hex_nibble(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ">" ends the data; bytes that are not hex digits are skipped; a digit
// left without a partner at the end is dropped, not padded with 0.
int ascii_hex_decode(const std::uint8_t* in, std::int64_t n, std::uint8_t** out,
                     std::int64_t* out_len) {
    filter_detail::stage_output o;
    if (!filter_detail::stage_output_open(&o, n / 2 + 2)) return filter_detail::stage_failed(o);
    int high = -1;
    for (std::int64_t i = 0; i < n && in[i] != '>'; ++i) {
        const int v = hex_nibble(in[i]);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
            continue;
        }
        if (!filter_detail::stage_output_room_doubling(&o, 1)) return filter_detail::stage_failed(o);
        o.data[o.len++] = static_cast<std::uint8_t>(high * 16 + v);
        high = -1;
    }
    *out = o.data;
    *out_len = o.len;
    return 1;
}

}  // namespace lectern
