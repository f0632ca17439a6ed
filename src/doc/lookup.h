// Finding objects by number and the byte range of an object's dictionary.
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

// The byte range that readers of an object's dictionary search: a compressed
// object's own bytes from 0; a direct object's file bytes from dict_pos to
// stream_pos if positive, else endobj_pos if positive, else len.
struct dict_span {
    const std::uint8_t* buf = nullptr;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// False for a direct object without a dictionary (dict_pos < 0).
bool dict_span_of(const std::uint8_t* data, std::int64_t len, const obj_entry& e,
                  dict_span* out);

}  // namespace lectern
