// The decoded content of a page (its Contents streams joined by one space)
// or of a Form XObject (its own stream).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "syntax/buffers.h"

namespace lectern {

// 1 with the content in out (passed empty, then owned by the caller); 0 when
// there is none; -1 when memory ran out for a stream or for joining them
// (out then holds no storage).
int get_page_content(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                     const obj_entry& e, decbuf* out);

}  // namespace lectern
