// The page's font table: the fonts a resource dictionary's Font entry names.
#pragma once

#include <cstdint>

#include "page/page_ctx.h"

namespace lectern {

// Reads the Font entry of the resource dictionary at buf[start..end) and
// appends the fonts it names to the font table (at most kMaxFonts).
void load_fonts_from(page_ctx* ctx, const std::uint8_t* buf, std::int64_t end,
                     std::int64_t start);

}  // namespace lectern
