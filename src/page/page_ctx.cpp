// Set-up and release of the state of one page extraction.
#include "page/page_ctx.h"

#include <cstdlib>
#include <new>

#include "page/font_table.h"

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
    font_table_free(ctx);
    // The selected copy shares its tables with an entry of fonts.
    font_reset(&ctx->font);
    ctx->font_set = 0;
    visit_set_free(&ctx->visited);
    std::free(ctx->res);
    ctx->res = nullptr;
    ctx->nres = ctx->res_cap = 0;
    slot_index_free(&ctx->res_index);
    page_names_free(&ctx->xobjects);
    font_dict_set_free(&ctx->form_font_dicts);
}

}  // namespace lectern
