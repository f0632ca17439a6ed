// zlib-wrapped DEFLATE (RFC 1950 around RFC 1951) from one block into
// another of fixed size.
#pragma once

#include <cstdint>

namespace lectern {

// Why a decode ended. inflate_decompress folds these into 0 / -1; callers
// that retry with more space look at the reason and retry only on
// output_full.
enum class inflate_status {
    done,         // final block decoded
    fault,        // bad data: the bytes before the fault were kept
    refused,      // header refused (length, capacity, method, dictionary)
    input_ended,  // the data ended before the final block did
    output_full,  // the output capacity was too small
};

// 0 after the final block or at a fault (produced = bytes written), -1 when
// the header was refused, the input ended early or the output did not fit
// (produced = 0).
int inflate_decompress(const std::uint8_t* in, std::int64_t in_len, std::uint8_t* out,
                       std::int64_t cap, std::int64_t* produced);

// The same decode, reporting the reason; produced as for inflate_decompress.
inflate_status inflate_decode(const std::uint8_t* in, std::int64_t in_len, std::uint8_t* out,
                              std::int64_t cap, std::int64_t* produced);

}  // namespace lectern
