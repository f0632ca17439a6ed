// The page's font table: the fonts a resource dictionary's Font entry names.
#include <cstdlib>
#include <cstring>

#include "doc/lookup.h"
#include "page/font_cache.h"
#include "page/page_ctx.h"
#include "syntax/bytes.h"
#include "syntax/name_refs.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

std::uint32_t entry_hash(const obj_entry* e) {
    return hash_u64(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(e)));
}

// Room for one more record.
bool grow_fonts(page_ctx* ctx) {
    if (ctx->font_count < ctx->font_cap) return true;
    if (ctx->font_cap > INT32_MAX / 2) return false;
    const std::int32_t cap = ctx->font_cap == 0 ? 16 : ctx->font_cap * 2;
    const auto n = static_cast<std::size_t>(cap);
    void* f = std::realloc(ctx->fonts, n * sizeof(font_info));
    if (!f) return false;
    ctx->fonts = static_cast<font_info*>(f);
    void* s = std::realloc(ctx->font_slots, n * sizeof(page_font_slot));
    if (!s) return false;
    ctx->font_slots = static_cast<page_font_slot*>(s);
    ctx->font_cap = cap;
    return true;
}

// The record of font object e, added unread when the page has none yet;
// -1 when memory ran out. Names that share an object share its record.
std::int32_t record_for(page_ctx* ctx, const obj_entry* e) {
    const std::uint32_t h = entry_hash(e);
    const std::int32_t k = slot_index_find(ctx->fonts_by_entry, h, [&](std::int32_t i) {
        return ctx->font_slots[i].entry == e;
    });
    if (k >= 0) return k;
    if (!grow_fonts(ctx) || !slot_index_add(&ctx->fonts_by_entry, h, ctx->font_count)) return -1;
    ctx->fonts[ctx->font_count] = font_info{};
    ctx->font_slots[ctx->font_count] = page_font_slot{e, font_state::unread};
    return ctx->font_count++;
}

void load_rows(page_ctx* ctx, const name_ref* rows, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const name_ref& r = rows[i];
        if (name_table_find(ctx->names_to_fonts, r.name, r.len) >= 0) continue;
        // A name whose object is missing is not taken: a later row with the
        // same name may still give it a font.
        const obj_entry* e = find_obj(*ctx->objs, r.number);
        if (!e) continue;
        const std::int32_t k = record_for(ctx, e);
        if (k < 0 || !name_table_add(&ctx->names_to_fonts, r.name, r.len, k)) {
            ctx->short_of_memory = 1;
            return;
        }
    }
}

// The rows of the Font dictionary that the resource dictionary at
// buf[start..end) names: the first Font key whose value is a dictionary or
// a positive reference decides; no rows when there is none. False when
// memory ran out.
bool read_font_pairs(const page_ctx* ctx, const std::uint8_t* buf, std::int64_t end,
                     std::int64_t start, name_ref_list* out) {
    out->count = 0;
    std::int64_t from = start;
    for (;;) {
        const std::int64_t k = find_name(buf, end, from, end, "Font");
        if (k < 0) return true;
        std::int64_t p = skip_ws(buf, k + 5, end);
        if (p >= end) return true;
        if (buf[p] == '<') return parse_name_refs(buf, end, p, out);
        if (is_digit(buf[p])) {
            const std::int64_t num = parse_int_at(buf, end, &p);
            if (num > 0) {
                const obj_entry* e = find_obj(*ctx->objs, num);
                dict_span s;
                if (!e || !dict_span_of(ctx->data, ctx->len, *e, &s) || !s.buf) return true;
                if (s.buf == ctx->data && s.end > ctx->len) s.end = ctx->len;
                return parse_name_refs(s.buf, s.end, s.start, out);
            }
        }
        from = k + 1;
    }
}

}  // namespace

void load_fonts_from(page_ctx* ctx, const std::uint8_t* buf, std::int64_t end,
                     std::int64_t start) {
    if (!ctx || !ctx->objs || !buf) return;
    // A dictionary inherited by many pages is read once per call.
    if (const font_pairs* kept =
            font_cache_find_pairs(ctx->cache, ctx->data, *ctx->objs, buf, end, start)) {
        load_rows(ctx, kept->rows, kept->count);
        return;
    }
    name_ref_list rows;
    if (read_font_pairs(ctx, buf, end, start, &rows)) {
        font_cache_keep_pairs(ctx->cache, ctx->data, *ctx->objs, buf, end, start, rows.rows,
                              rows.count);
        load_rows(ctx, rows.rows, rows.count);
    } else {
        ctx->short_of_memory = 1;
    }
    name_ref_list_free(&rows);
}

const font_info& font_record(page_ctx* ctx, std::int32_t k) {
    page_font_slot& s = ctx->font_slots[k];
    if (s.state == font_state::unread) {
        font_info* f = &ctx->fonts[k];
        s.state = font_cache_load(ctx->cache, ctx->data, ctx->len, *ctx->objs, *s.entry, f)
                      ? font_state::borrowed
                      : font_state::owned;
        if (f->short_of_memory) ctx->short_of_memory = 1;
    }
    return ctx->fonts[k];
}

std::int32_t font_for_name(const page_ctx* ctx, const std::uint8_t* name, std::int32_t len) {
    return static_cast<std::int32_t>(name_table_find(ctx->names_to_fonts, name, len));
}

std::int32_t font_table_add(page_ctx* ctx, const char* name, const font_info& f) {
    if (!grow_fonts(ctx)) return -1;
    const std::int32_t k = ctx->font_count;
    const auto len = static_cast<std::int32_t>(strnlen(name, kNameRefNameSize - 1));
    if (!name_table_add(&ctx->names_to_fonts, reinterpret_cast<const std::uint8_t*>(name), len, k))
        return -1;
    ctx->fonts[k] = f;
    ctx->font_slots[k] = page_font_slot{nullptr, font_state::owned};
    ++ctx->font_count;
    return k;
}

void font_table_free(page_ctx* ctx) {
    for (std::int32_t k = 0; k < ctx->font_count; ++k) {
        // A borrowed record's tables are freed by the cache, once.
        if (ctx->font_slots[k].state == font_state::borrowed)
            font_reset(&ctx->fonts[k]);
        else if (ctx->font_slots[k].state == font_state::owned)
            font_release(&ctx->fonts[k]);
    }
    std::free(ctx->fonts);
    std::free(ctx->font_slots);
    ctx->fonts = nullptr;
    ctx->font_slots = nullptr;
    ctx->font_count = ctx->font_cap = 0;
    slot_index_free(&ctx->fonts_by_entry);
    name_table_free(&ctx->names_to_fonts);
}

}  // namespace lectern
