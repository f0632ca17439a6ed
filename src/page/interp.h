// The content-stream interpreter: text operators to UTF-8 in ctx->out.
#pragma once

#include <cstdint>

#include "page/page_ctx.h"

namespace lectern {

// Runs the content bytes p[0, len) on the page context.
void interp_content_full(page_ctx* ctx, const std::uint8_t* p, std::int64_t len);

// Position just past the ">>" closing the dictionary whose "<<" is at pos,
// or a position at or past len when the data ends first; pos when pos >= len.
std::int64_t skip_inline_dict(const std::uint8_t* p, std::int64_t len, std::int64_t pos);

}  // namespace lectern
