// Form XObjects painted by Do, each run at most once per page.
#pragma once

#include <cstdint>

#include "page/page_ctx.h"

namespace lectern {

// Object number of the XObject named name in the page's resources, or -1:
// the first resource dictionary that has the name decides.
std::int64_t find_form_xobject(page_ctx* ctx, const char* name);

// Runs the named form's content on the page context (nested at most 8 deep).
void run_form(page_ctx* ctx, const char* name);

}  // namespace lectern
