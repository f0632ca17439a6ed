// The content-stream interpreter: text operators to UTF-8 in ctx->out.
#pragma once

#include <cstdint>

#include "page/page_ctx.h"

namespace lectern {

// Runs the content bytes p[0, len) on the page context.
void interp_content_full(page_ctx* ctx, const std::uint8_t* p, std::int64_t len);

}  // namespace lectern
