// Placeholders until page extraction lands.
#include "page/page_ctx.h"

namespace lectern {
void load_fonts_from(page_ctx*, const std::uint8_t*, std::int64_t, std::int64_t) {}
}  // namespace lectern
