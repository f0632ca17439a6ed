// Form XObjects painted by Do: found by name through the page's resource
// dictionaries and run on the same page context, each at most once a page.
#include "page/forms.h"

#include <cstring>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "page/accel/xobject_names.h"
#include "page/content.h"
#include "page/dict_read.h"
#include "page/font_table.h"
#include "page/interp.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Nesting beyond this many forms is not run: it bounds the recursion of the
// interpreter through Do.
constexpr std::int32_t kMaxFormDepth = 8;

// A direct object is run only when its Subtype, if it has one, is /Form, so
// images are passed over; objects from object streams are not checked.
bool is_form(const obj_entry& e, const dict_span& span) {
    if (e.in_objstm) return true;
    const std::int64_t k = find_name(span.buf, span.end, span.start, span.end, "Subtype");
    if (k < 0) return true;
    const std::int64_t v = skip_ws(span.buf, k + 8, span.end);
    return span.end - v >= 5 && std::memcmp(span.buf + v, "/Form", 5) == 0;
}

// The form's resource dictionary, when its Resources entry names one.
bool form_resources(const page_ctx* ctx, const dict_span& span, dict_span* out) {
    return dict_under_key(ctx, span, "Resources", out);
}

// load_fonts_from for a form's resources, spared where it cannot add a
// font: the dictionary names no Font dictionary, or that dictionary was
// registered on the page before (its names are all decided already).
void load_form_fonts(page_ctx* ctx, const dict_span& r) {
    dict_span d;
    if (!font_dict_of(ctx, r, &d) || font_dict_set_has(ctx->form_font_dicts, d)) return;
    load_fonts_from(ctx, r);
    if (!font_dict_set_add(&ctx->form_font_dicts, d)) ctx->short_of_memory = 1;
}

}  // namespace

std::int64_t find_form_xobject(page_ctx* ctx, const char* name) {
    if (!ctx->objs || !name) return -1;
    return xobject_number(ctx, reinterpret_cast<const std::uint8_t*>(name),
                          static_cast<std::int32_t>(std::strlen(name)));
}

void run_form(page_ctx* ctx, const char* name) {
    const std::int64_t n = find_form_xobject(ctx, name);
    if (n <= 0) return;
    const obj_entry* e = find_obj(*ctx->objs, n);
    if (!e) return;
    // Marked before the checks below, so an image or a form refused for
    // depth is not looked at again on this page. A mark that cannot be
    // recorded for want of memory refuses the form, running it unmarked
    // could repeat it, and so fails the page.
    if (n <= ctx->visited_max && ctx->visited_max > 0 && ctx->visited.slots) {
        const int mark = visit_set_mark(&ctx->visited, n);
        if (mark < 0) ctx->short_of_memory = 1;
        if (mark != 1) return;
    }
    if (ctx->form_depth >= kMaxFormDepth) return;

    dict_span span;
    const bool has_span = dict_span_of(ctx->data, ctx->len, *e, &span);
    if (has_span && !is_form(*e, span)) return;

    dict_span r;
    if (has_span && form_resources(ctx, span, &r)) {
        res_add(ctx, r);
        // Its names come after the page's: the first registered still wins.
        load_form_fonts(ctx, r);
    }

    decbuf content;
    const int got = get_page_content(ctx->data, ctx->len, *ctx->objs, *e, &content);
    if (got < 0) ctx->short_of_memory = 1;
    if (got != 1) return;
    ++ctx->form_depth;
    interp_content_full(ctx, content.data, static_cast<std::int64_t>(content.len));
    --ctx->form_depth;
    decbuf_free(&content);
}

}  // namespace lectern
