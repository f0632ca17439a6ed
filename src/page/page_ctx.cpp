// Set-up and release of the state of one page extraction.
#include "page/page_ctx.h"

#include <cstdlib>
#include <new>

#include "page/accel/xobject_names.h"

namespace lectern {

bool page_ctx_setup(page_ctx* ctx, const document& doc) {
    // Default-initialised in place rather than assigned from page_ctx{}:
    // value initialisation would zero and copy the whole glyph memo (some
    // 18 KB per page), whose tables are filled before they are read.
    ctx->~page_ctx();
    ::new (static_cast<void*>(ctx)) page_ctx;
    ctx->data = doc.data;
    ctx->len = doc.len;
    ctx->objs = &doc.objs;
    ctx->visited_max = doc.max_num;
    ctx->font_size = 10.0;
    return visit_set_init(&ctx->visited);
}

void page_ctx_release(page_ctx* ctx) {
    strbuf_free(&ctx->out);
    strbuf_free(&ctx->scratch);
    strbuf_free(&ctx->operand);
    const std::int32_t n = ctx->font_count < kMaxFonts ? ctx->font_count : kMaxFonts;
    for (std::int32_t i = 0; i < n; ++i) {
        // A borrowed record's tables are freed by the cache, once.
        if (ctx->font_borrowed[i])
            font_reset(&ctx->fonts[i]);
        else
            font_release(&ctx->fonts[i]);
        ctx->font_borrowed[i] = 0;
    }
    // The selected copy shares its tables with an entry of fonts.
    font_reset(&ctx->font);
    ctx->font_set = 0;
    visit_set_free(&ctx->visited);
    xobject_tables_free(ctx);
    barren_fonts_free(&ctx->no_font_dicts);
}

}  // namespace lectern
