// The page's font table: the fonts a resource dictionary's Font entry names.
#include "page/font_table.h"

#include <cstring>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "page/accel/font_cache.h"
#include "page/page_ctx.h"
#include "syntax/bytes.h"
#include "syntax/name_refs.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

void load_pairs(page_ctx* ctx, const char (*names)[kNameRefNameSize], const std::int64_t* numbers,
                int rows) {
    for (int i = 0; i < rows; ++i) {
        if (ctx->font_count >= kMaxFonts) return;
        const obj_entry* e = find_obj(*ctx->objs, numbers[i]);
        if (!e) continue;
        const int slot = ctx->font_count;
        ctx->font_borrowed[slot] =
            font_cache_load(ctx->cache, ctx->data, ctx->len, *ctx->objs, *e, &ctx->fonts[slot])
                ? 1
                : 0;
        if (ctx->fonts[slot].short_of_memory) ctx->short_of_memory = 1;
        // Names are at most 63 bytes (parse_name_refs); the bound only guards.
        const std::size_t n = strnlen(names[i], kFontNameSize - 1);
        std::memcpy(ctx->font_names[slot], names[i], n);
        ctx->font_names[slot][n] = '\0';
        ++ctx->font_count;
    }
}

// The rows of the Font dictionary that the resource dictionary at
// buf[start..end) names: the first Font key whose value is a dictionary or
// a positive reference decides; 0 rows when there is none.
int read_font_pairs(const page_ctx* ctx, const std::uint8_t* buf, std::int64_t end,
                    std::int64_t start, char (*names)[kNameRefNameSize], std::int64_t* numbers) {
    std::int64_t from = start;
    for (;;) {
        const std::int64_t k = find_name(buf, end, from, end, "Font");
        if (k < 0) return 0;
        std::int64_t p = skip_ws(buf, k + 5, end);
        if (p >= end) return 0;
        if (buf[p] == '<') return parse_name_refs(buf, end, p, names, numbers);
        if (is_digit(buf[p])) {
            const std::int64_t num = parse_int_at(buf, end, &p);
            if (num > 0) {
                const obj_entry* e = find_obj(*ctx->objs, num);
                dict_span s;
                if (!e || !dict_span_of(ctx->data, ctx->len, *e, &s)) return 0;
                return parse_name_refs(s.buf, s.end, s.start, names, numbers);
            }
        }
        from = k + 1;
    }
}

}  // namespace

void load_fonts_from(page_ctx* ctx, const std::uint8_t* buf, std::int64_t end,
                     std::int64_t start) {
    if (!ctx || !ctx->objs || !buf) return;
    // A dictionary inherited by many pages is read once for the document.
    if (const font_pairs* kept =
            font_cache_find_pairs(ctx->cache, ctx->data, *ctx->objs, buf, end, start)) {
        load_pairs(ctx, kept->names, kept->numbers, kept->rows);
        return;
    }
    char names[kNameRefRows][kNameRefNameSize];
    std::int64_t numbers[kNameRefRows];
    const int rows = read_font_pairs(ctx, buf, end, start, names, numbers);
    font_cache_keep_pairs(ctx->cache, ctx->data, *ctx->objs, buf, end, start, names, numbers,
                          rows);
    load_pairs(ctx, names, numbers, rows);
}

}  // namespace lectern
