// The page's font table: the fonts its resource dictionaries' Font entries
// name, read when first selected.
#pragma once

#include <cstdint>

#include "doc/dict_span.h"
#include "fonts/font_info.h"
#include "page/page_ctx.h"

namespace lectern {

// Registers the Font entry of the resource dictionary res after those
// before it: a name that an earlier one maps keeps its font.
// The fonts themselves are read by font_record.
void load_fonts_from(page_ctx* ctx, const dict_span& res);

// The record k of the font table, read now if it was not yet (from the
// cache when it has the font). A record that memory ran short for marks
// the page short_of_memory.
const font_info& font_record(page_ctx* ctx, std::int32_t k);

// The record that name (len bytes) selects, or -1.
std::int32_t font_for_name(page_ctx* ctx, const std::uint8_t* name, std::int32_t len);

// Adds a record made by the caller under name; returns its k, or -1 when
// memory ran out. The page owns f's tables.
std::int32_t font_table_add(page_ctx* ctx, const char* name, const font_info& f);

// Frees the records the page owns and empties the font table.
void font_table_free(page_ctx* ctx);

}  // namespace lectern
