// Has a form already registered this Font dictionary on the page? Forms
// may share one Font dictionary (by reference, or through shared
// Resources); registering it again for every form would add only names
// that earlier rows already decide, at the cost of reading all of it each
// time, so each is registered once.
// Bound: one entry per distinct Font dictionary of the page.
// Held by PageResources.FormsSharingOneFontDictionary
// (tests/page_resources_test.cpp) and the shared-dictionary row of
// FormXObjects.FormFontsAndTextState (tests/forms_test.cpp).
#pragma once

#include <cstdint>

#include "doc/dict_span.h"
#include "page/accel/slot_index.h"

namespace lectern {

// A Font dictionary is the bytes parse_name_refs reads for a Font entry: a
// dict_span whose start is the dictionary's "<<".
struct font_dict_set {
    dict_span* items = nullptr;  // std::malloc block; owned
    std::int32_t count = 0;
    std::int32_t cap = 0;
    slot_index index;
};

bool font_dict_set_has(const font_dict_set& s, const dict_span& d);

// Records d; false when memory ran out.
bool font_dict_set_add(font_dict_set* s, const dict_span& d);

void font_dict_set_free(font_dict_set* s);

}  // namespace lectern
