// The LZWDecode filter with its default parameters (EarlyChange 1).
#pragma once

#include <cstdint>

namespace lectern {

// 0 at the end-of-data code, the end of the input or an invalid code
// (*produced = bytes written before it, when produced is not null); -1 when
// the output did not fit (*produced not written). Allocates nothing.
int lzw_decompress(const std::uint8_t* in, std::int64_t in_len, std::uint8_t* out,
                   std::int64_t cap, std::int64_t* produced);

}  // namespace lectern
