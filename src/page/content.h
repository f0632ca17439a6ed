// The decoded content of a page (its Contents streams joined by one space)
// or of a Form XObject (its own stream).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "syntax/buffers.h"

namespace lectern {

// 1 with the content in out (passed empty, then owned by the caller), else 0.
int get_page_content(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                     const obj_entry& e, decbuf* out);

}  // namespace lectern
