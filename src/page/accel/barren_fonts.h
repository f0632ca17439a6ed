// Has this Font dictionary already given the page no font? Forms may share
// one Font dictionary by reference; when it names no object of the index
// (the fonts it lists are all missing), loading it again for every form
// would reread all of it each time and still give nothing, so it is read
// once.
// Bound: one entry per such dictionary of the page.
// Held by the shared-dictionary row of FormXObjects.FormFontsAndTextState
// (tests/forms_test.cpp).
#pragma once

#include <cstdint>

namespace lectern {

// The bytes parse_name_refs reads for one Font entry: the dictionary's
// "<<" at pos in buf, searched up to end.
struct font_dict_ref {
    const std::uint8_t* buf = nullptr;
    std::int64_t end = 0;
    std::int64_t pos = 0;
};

struct barren_fonts {
    font_dict_ref* items = nullptr;  // std::malloc block; owned
    std::int32_t count = 0;
    std::int32_t cap = 0;
};

bool barren_fonts_has(const barren_fonts& b, const font_dict_ref& d);

// Records d; when no room can be made it is not recorded (it is then only
// read again, with the same result).
void barren_fonts_add(barren_fonts* b, const font_dict_ref& d);

void barren_fonts_free(barren_fonts* b);

}  // namespace lectern
