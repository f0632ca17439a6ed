// Whether an object is a page, a page-tree node or neither, by its
// dictionary's top-level Type.
#pragma once

#include <cstdint>

#include "doc/document.h"

namespace lectern {

inline constexpr int kObjPage = 1;
inline constexpr int kObjPages = 2;

// 1 when the object's top-level /Type is /Page, 2 for /Pages, 0 otherwise.
// obj_bytes/obj_len are the entry's bytes for a compressed object, else
// nullptr and 0.
int obj_type(const std::uint8_t* file, std::int64_t file_len, const obj_entry& e,
             const std::uint8_t* obj_bytes, std::int64_t obj_len);

// What the value of the /Type whose "/" is at `at` tells, the range ending
// at end: kObjPage, kObjPages, 0 when it decides "neither", or -1 when it
// does not begin with /Page and the search goes on after it.
int type_value_at(const std::uint8_t* buf, std::int64_t at, std::int64_t end);

}  // namespace lectern
