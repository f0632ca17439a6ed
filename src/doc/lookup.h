// Finding objects by number.
#pragma once

#include <cstdint>

#include "doc/document.h"

namespace lectern {

// The first entry of the index whose num matches (generation never
// compared), or nullptr. Uses the lookup order when it has been built.
const obj_entry* find_obj(const objvec& objs, std::int64_t num);

// (Re)builds the lookup order of objs; on allocation failure lookups fall
// back to linear scans with the same answers.
void objvec_index(objvec* objs);
void objvec_unindex(objvec* objs);

}  // namespace lectern
