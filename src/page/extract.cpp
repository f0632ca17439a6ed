// The page driver: resources gathered up the Parent chain, their fonts
// registered, content assembled and interpreted, the text copied out.
#include "page/extract.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "page/content.h"
#include "page/dict_read.h"
#include "page/font_table.h"
#include "page/interp.h"
#include "page/interp_run.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// The page and at most 63 ancestors: a Parent chain that loops ends here.
constexpr int kMaxParentLevels = 63;

char* heap_text(const char* s, std::uint64_t n) {
    auto* t = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (!t) return nullptr;
    if (n > 0) std::memcpy(t, s, static_cast<std::size_t>(n));
    t[n] = '\0';
    return t;
}

// The node's own Resources: only its first Resources key is looked at.
bool node_resources(const page_ctx* ctx, const dict_span& span, dict_span* out) {
    const std::int64_t k = find_name(span.buf, span.end, span.start, span.end, "Resources");
    if (k < 0) return false;
    const std::int64_t v = skip_ws(span.buf, k + 10, span.end);
    if (v >= span.end) return false;
    if (span.buf[v] == '<') {
        *out = {span.buf, v, span.end};
        return true;
    }
    const std::int64_t n = positive_int_at(span.buf, span.end, v);
    if (n <= 0) return false;
    const obj_entry* d = find_obj(*ctx->objs, n);
    return d && dict_span_of(ctx->data, ctx->len, *d, out);
}

// The first Parent key that names a positive object number, or -1.
std::int64_t parent_of(const dict_span& span) {
    for (std::int64_t k = find_name(span.buf, span.end, span.start, span.end, "Parent"); k >= 0;
         k = find_name(span.buf, span.end, k + 1, span.end, "Parent")) {
        const std::int64_t n = positive_int_at(span.buf, span.end, k + 7);
        if (n > 0) return n;
    }
    return -1;
}

// Resources of the page first, then of each ancestor, nearest first. The
// ancestors' answers come from known when it has them, and are kept there.
void gather_resources(page_ctx* ctx, const obj_entry* node, node_answers* known) {
    for (int level = 0; node && level <= kMaxParentLevels; ++level) {
        const auto entry = static_cast<std::int32_t>(node - ctx->objs->items);
        const node_answer* kept = level > 0 ? node_answers_find(known, entry) : nullptr;
        node_answer a;
        if (kept) {
            a = *kept;
        } else {
            dict_span span;
            if (!dict_span_of(ctx->data, ctx->len, *node, &span)) return;
            a.entry = entry;
            a.has_res = node_resources(ctx, span, &a.res);
            a.parent = parent_of(span);
            if (level > 0) node_answers_keep(known, a);
        }
        if (a.has_res) res_add(ctx, a.res);
        if (a.parent <= 0) return;
        node = find_obj(*ctx->objs, a.parent);
    }
}

void run_page(page_ctx* ctx, const document& doc, std::int32_t index, node_answers* known) {
    if (index < 0 || index >= doc.pages.count || !doc.pages.items) return;
    const obj_entry* page = find_obj(doc.objs, doc.pages.items[index].num);
    if (!page) return;
    gather_resources(ctx, page, known);
    // Only the dictionaries found so far: forms run later append their own
    // and load those fonts themselves.
    const std::int32_t found = ctx->nres;
    for (std::int32_t i = 0; i < found; ++i)
        load_fonts_from(ctx, ctx->res[i]);
    decbuf content;
    const int got = get_page_content(doc.data, doc.len, doc.objs, *page, &content);
    if (got < 0) ctx->short_of_memory = 1;
    if (got != 1) return;
    interp_content_full(ctx, content.data, static_cast<std::int64_t>(content.len));
    decbuf_free(&content);
}

// Trades the page's text and scratch buffers for those of the run: the
// page's are empty when it starts, and the run's are empty while it runs.
void swap_buffers(page_ctx* ctx, page_buffers* run) {
    std::swap(ctx->out, run->out);
    std::swap(ctx->scratch, run->scratch);
    std::swap(ctx->operand, run->operand);
}

}  // namespace

void page_buffers_free(page_buffers* b) {
    strbuf_free(&b->out);
    strbuf_free(&b->scratch);
    strbuf_free(&b->operand);
    node_answers_free(&b->nodes);
}

char* extract_page(const document& doc, std::int32_t index, font_cache* cache, page_buffers* keep) {
    page_ctx ctx;
    if (!page_ctx_setup(&ctx, doc)) {
        page_ctx_release(&ctx);
        return nullptr;
    }
    const std::uint64_t strbuf_failures_before = strbuf_failures();
    if (keep) {
        swap_buffers(&ctx, keep);
        buf_clear(&ctx.out);
        buf_clear(&ctx.scratch);
        buf_clear(&ctx.operand);
    }
    ctx.cache = cache;
    run_page(&ctx, doc, index, keep ? &keep->nodes : nullptr);
    // A buffer that lost its bytes may have filled again since: the text
    // would be whole in its form but short of what the page shows.
    if (strbuf_failures() != strbuf_failures_before) ctx.short_of_memory = 1;
    char* text = ctx.short_of_memory ? nullptr
                 : ctx.out.data     ? heap_text(ctx.out.data, ctx.out.len)
                                    : heap_text("", 0);
    if (keep) swap_buffers(&ctx, keep);
    page_ctx_release(&ctx);
    return text;
}

}  // namespace lectern
