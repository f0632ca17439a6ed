// Placeholder until the filter pipeline lands.
#include "doc/decode_stream.h"

namespace lectern {
int decode_stream(const std::uint8_t*, std::int64_t, const obj_entry&, decbuf*) { return 0; }
}  // namespace lectern
