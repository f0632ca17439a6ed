#include "fonts/font_info.h"

#include <cstdlib>

namespace lectern {

void font_reset(font_info* f) { *f = font_info{}; }

void font_release(font_info* f) {
    // The built-in tables are const data; only an owned table is freed.
    if (f->widths_owned && f->widths) std::free(const_cast<std::int16_t*>(f->widths));
    std::free(f->cid_widths);
    std::free(f->tu_map);
    std::free(f->tu_pool);
    std::free(f->differences);
    font_reset(f);
}

}  // namespace lectern
