// The page's font table: the fonts that the names of its Font dictionaries
// select, one record per font object.
#include "page/font_table.h"

#include <cstdlib>
#include <cstring>

#include "doc/lookup.h"
#include "page/accel/dict_tables.h"
#include "page/accel/font_cache.h"
#include "page/page_ctx.h"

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

}  // namespace

void load_fonts_from(page_ctx* ctx, const dict_span& res) {
    if (!ctx || !ctx->objs || !res.buf) return;
    if (!dict_table_add(ctx, &ctx->font_names, res, pair_kind::font))
        ctx->short_of_memory = 1;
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

std::int32_t font_for_name(page_ctx* ctx, const std::uint8_t* name, std::int32_t len) {
    if (len >= kNameRefNameSize) return -1;  // no table has such a name
    std::int64_t num = -1;
    const std::int32_t i = page_names_lookup(&ctx->font_names, name, len, &num);
    if (i < 0) {
        ctx->short_of_memory = 1;
        return -1;
    }
    if (ctx->font_names.rows[i].value >= 0) return static_cast<std::int32_t>(ctx->font_names.rows[i].value);
    // Font tables keep only rows whose object is in the index.
    const obj_entry* e = num > 0 && ctx->objs ? find_obj(*ctx->objs, num) : nullptr;
    if (!e) return -1;
    const std::int32_t k = record_for(ctx, e);
    if (k < 0) {
        ctx->short_of_memory = 1;
        return -1;
    }
    ctx->font_names.rows[i].value = k;
    return k;
}

std::int32_t font_table_add(page_ctx* ctx, const char* name, const font_info& f) {
    const auto len = static_cast<std::int32_t>(strnlen(name, kNameRefNameSize - 1));
    std::int64_t num = -1;
    const std::int32_t i =
        page_names_lookup(&ctx->font_names, reinterpret_cast<const std::uint8_t*>(name), len, &num);
    if (i < 0 || !grow_fonts(ctx)) return -1;
    const std::int32_t k = ctx->font_count++;
    ctx->fonts[k] = f;
    ctx->font_slots[k] = page_font_slot{nullptr, font_state::owned};
    if (ctx->font_names.rows[i].value < 0) ctx->font_names.rows[i].value = k;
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
    page_names_free(&ctx->font_names);
}

}  // namespace lectern
