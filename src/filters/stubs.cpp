// Placeholders until the decoders land.
#include "filters/inflate.h"
#include "filters/lzw.h"

namespace lectern {
// Fails each decode without touching input or output bytes; the inflate calls zero *produced, so
// it must not be null.
int inflate_decompress(const std::uint8_t*, std::int64_t, std::uint8_t*, std::int64_t,
                       std::int64_t* produced) {
    *produced = 0;
    return -1;
}
inflate_status inflate_decode(const std::uint8_t*, std::int64_t, std::uint8_t*, std::int64_t,
                              std::int64_t* produced) {
    *produced = 0;
    // Not output_full, on which callers would retry with more space.
    return inflate_status::refused;
}
int lzw_decompress(const std::uint8_t*, std::int64_t, std::uint8_t*, std::int64_t, std::int64_t*) {
    // *produced stays unwritten, as lzw.h states for -1.
    return -1;
}
}  // namespace lectern
