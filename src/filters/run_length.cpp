#include "filters/inline_decoders.h"
#include "filters/stage_output.h"

#include <cstring>

namespace lectern {

// A length byte L of 0 to 127 copies the next L + 1 bytes (fewer when the
// data ends first), 129 to 255 repeats the next byte 257 - L times, 128 ends
// the data; a length byte with nothing after it ends it too.
int run_length_decode(const std::uint8_t* in, std::int64_t n, std::uint8_t** out,
                      std::int64_t* out_len) {
    filter_detail::stage_output o;
    if (!filter_detail::stage_output_open(&o, 2 * n + 1024)) return filter_detail::stage_failed(o);
    std::int64_t i = 0;
    while (i < n) {
        const int run = in[i];
        if (run == 128 || i + 1 >= n) break;
        if (run < 128) {
            const std::int64_t avail = n - (i + 1);
            const std::int64_t k = run + 1 < avail ? run + 1 : avail;
            if (!filter_detail::stage_output_room_doubling(&o, k)) return filter_detail::stage_failed(o);
            std::memcpy(o.data + o.len, in + i + 1, static_cast<std::size_t>(k));
            o.len += k;
            if (k < run + 1) break;
            i += run + 2;
        } else {
            const std::int64_t k = 257 - run;
            if (!filter_detail::stage_output_room_doubling(&o, k)) return filter_detail::stage_failed(o);
            std::memset(o.data + o.len, in[i + 1], static_cast<std::size_t>(k));
            o.len += k;
            i += 2;
        }
    }
    *out = o.data;
    *out_len = o.len;
    return 1;
}

}  // namespace lectern
