// The LZWDecode filter with its default parameters (EarlyChange 1).
#pragma once

#include <cstdint>

namespace lectern {

// 0 at the end-of-data code or the end of the input (*produced = bytes
// written, when produced is not null); -1 when the output did not fit or the
// work area could not be allocated.
int lzw_decompress(const std::uint8_t* in, std::int64_t in_len, std::uint8_t* out,
                   std::int64_t cap, std::int64_t* produced);

}  // namespace lectern
