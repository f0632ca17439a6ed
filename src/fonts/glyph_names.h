// Glyph names to Unicode, through agl_tab and the uniXXXX / uXXXX[XX] forms.
#pragma once

#include <cstdint>

namespace lectern {

// The code point a glyph name stands for, or 0. Pure; no allocation.
std::uint32_t glyph_to_unicode(const char* name);

// For the Latin ligature names ff, fi, fl, ffi, ffl and their "_" forms
// (f_f, f_i, f_l, f_f_i, f_f_l): the index into kDiffLigatures; else -1.
int latin_ligature(const char* name);

}  // namespace lectern
