// Has this font object (or this resource dictionary's Font or XObject
// entry) been read already for the document? Fonts are shared by the pages
// of the kept document, across calls on the same file. font_parse depends
// only on the file bytes, the object index and the font's entry, so a
// record built for one page serves every later page that names the same
// font object; the pages borrow its tables and the cache frees them once,
// with the kept document.
// Bound: the budgets below; beyond them fonts are parsed per page.
// Held against extraction without a cache by the SameText tests of
// tests/font_cache_test.cpp.
#pragma once

#include <cstdint>

#include "doc/dict_span.h"
#include "doc/document.h"
#include "fonts/font_info.h"
#include "page/accel/name_table.h"

namespace lectern {

// Beyond these the fonts are parsed per page as if there were no cache.
inline constexpr std::int64_t kFontCacheMaxBytes = std::int64_t{64} << 20;  // of tables
inline constexpr std::int32_t kFontCacheMaxFonts = 4096;
inline constexpr std::int32_t kFontCacheMaxDicts = 4096;  // resource dictionaries

struct font_cache_item {
    std::int64_t entry = -1;  // index of the font's obj_entry in the object index
    font_info font;           // tables owned by the cache
};

// Which key of a resource dictionary a row set was read from: one
// dictionary may have rows of both kept.
enum class pair_kind : std::uint8_t { font, xobject };

// The names that the Font (or XObject) entry of the resource dictionary
// res gives, as dict_table_add reads them.
struct font_pairs {
    dict_span res;
    pair_kind kind = pair_kind::font;
    name_table* names = nullptr;  // std::malloc block, so that pages may hold it; owned
};

struct font_cache {
    const std::uint8_t* data = nullptr;  // the document's bytes; not owned
    std::int64_t len = 0;
    const objvec* objs = nullptr;        // not owned
    font_cache_item* items = nullptr;    // std::malloc block; owned
    std::int32_t count = 0;
    std::int32_t cap = 0;
    std::int32_t* slots = nullptr;       // hash of entry -> item, -1 free; owned
    font_pairs* dicts = nullptr;         // std::malloc block; owned
    std::int32_t dict_count = 0;
    std::int32_t dict_cap = 0;
    std::int32_t* dict_slots = nullptr;  // hash of (res, kind) -> dict, -1 free; owned
    std::int64_t table_bytes = 0;        // bytes of the fonts' tables and the rows
};

void font_cache_init(font_cache* c, const document& doc);

// Frees every cached record's tables once and empties the cache.
void font_cache_free(font_cache* c);

// Fills *f with the font of entry e (an entry of objs). Returns true when
// *f borrows its tables from the cache (the caller must not free them),
// false when the caller owns them: no cache (c null, or made for another
// document), or no room left in it. The record is the same either way.
bool font_cache_load(font_cache* c, const std::uint8_t* data, std::int64_t len,
                     const objvec& objs, const obj_entry& e, font_info* f);

// The names of the given kind kept for the resource dictionary res of the
// document (data, objs), or null.
const name_table* font_cache_find_names(const font_cache* c, const std::uint8_t* data,
                                        const objvec& objs, const dict_span& res, pair_kind kind);

// Takes *t, read for that dictionary, into the cache (emptying *t) and
// returns the kept table; null when the cache has no room (*t is then the
// caller's still, and is read again next time, the same). Font and XObject
// names share the dictionary and byte budgets.
const name_table* font_cache_keep_names(font_cache* c, const std::uint8_t* data,
                                        const objvec& objs, const dict_span& res, name_table* t,
                                        pair_kind kind);

// Bytes of the heap tables a record owns.
std::int64_t font_table_bytes(const font_info& f);

}  // namespace lectern
