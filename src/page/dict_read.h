// Small readers shared by the page driver, content assembly and forms:
// values after a key in an object's dictionary span.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/lookup.h"
#include "page/page_ctx.h"

namespace lectern {

// The dictionary span of an object, with its end clamped to the bytes it
// lies in; false when the object has no dictionary.
bool span_of(const std::uint8_t* data, std::int64_t len, const obj_entry& e, dict_span* out);

// The object number written at pos (after optional white space): a positive
// integer, else -1.
std::int64_t positive_int_at(const std::uint8_t* buf, std::int64_t end, std::int64_t pos);

// Appends r to the resource list unless the same dictionary (buf and off) is
// there already or the list is full.
void res_add(page_ctx* ctx, const res_dict& r);

}  // namespace lectern
