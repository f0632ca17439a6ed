// Placeholder until the LZW decoder lands.
#include "filters/lzw.h"

namespace lectern {
int lzw_decompress(const std::uint8_t*, std::int64_t, std::uint8_t*, std::int64_t, std::int64_t*) {
    return -1;
}
}  // namespace lectern
