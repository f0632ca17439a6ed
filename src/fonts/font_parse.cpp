#include "fonts/font_info.h"

namespace lectern {
void font_parse(const std::uint8_t*, std::int64_t, const objvec&, const obj_entry&, font_info* f) {
    font_reset(f);
}
}  // namespace lectern
