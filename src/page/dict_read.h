// Small readers shared by the page driver, content assembly and forms:
// values after a key in an object's dictionary span.
#pragma once

#include <cstdint>

#include "doc/dict_span.h"
#include "doc/document.h"
#include "doc/lookup.h"
#include "page/page_ctx.h"

namespace lectern {

// The object number written at pos (after optional white space): a positive
// integer, else -1.
std::int64_t positive_int_at(const std::uint8_t* buf, std::int64_t end, std::int64_t pos);

// Appends r to the resource list unless the same dictionary (buf and off) is
// there already; memory running out marks the page short_of_memory.
void res_add(page_ctx* ctx, const dict_span& r);

// The dictionary under key in buf[start, end): the first occurrence whose
// value is an inline dictionary or a positive reference (other values pass
// to the next occurrence); false when the end comes first or the referenced
// object is missing or has no dictionary.
bool dict_under_key(const page_ctx* ctx, const dict_span& in, const char* key, dict_span* out);

// The Font dictionary that load_fonts_from reads for the resource
// dictionary r, found by the same steps; false when it reads none.
bool font_dict_of(const page_ctx* ctx, const dict_span& r, dict_span* out);

}  // namespace lectern
