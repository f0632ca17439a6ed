// Placeholder until the page driver, content assembly and forms land.
#include <cstdlib>

#include "page/content.h"
#include "page/extract.h"
#include "page/forms.h"

namespace lectern {
// Reports that there is no content and leaves the output buffer untouched, so nothing needs
// freeing.
int get_page_content(const std::uint8_t*, std::int64_t, const objvec&, const obj_entry&, decbuf*) {
    return 0;
}
std::int64_t find_form_xobject(const page_ctx*, const char*) { return -1; }
void run_form(page_ctx*, const char*) {}
char* extract_page(const document&, std::int32_t) {
    // Even the empty text is a heap block, since the caller frees the result.
    char* s = static_cast<char*>(std::malloc(1));
    if (s) s[0] = '\0';
    return s;
}
bool page_ctx_setup(page_ctx* ctx, const document& doc) {
    *ctx = page_ctx{};
    ctx->data = doc.data;
    ctx->len = doc.len;
    // Borrowed, not copied: doc must outlive ctx.
    ctx->objs = &doc.objs;
    return true;
}
void page_ctx_release(page_ctx*) {}
}  // namespace lectern
