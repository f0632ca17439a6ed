// Helpers shared by the interpreter and glyph placement: the matrix-scale
// rule and the run of spaces a gap turns into.
#pragma once

#include "syntax/buffers.h"

namespace lectern {

// A text-matrix scale at or below this counts as never set (1).
inline constexpr double kMinMatrixScale = 1e-9;

// Most spaces one gap or one adjustment turns into: wide gaps are columns
// or indents, not runs of words.
inline constexpr int kMaxSpaces = 8;

// v multiplied by scale when the scale is set.
inline double scaled_by(double v, double scale) { return scale > kMinMatrixScale ? v * scale : v; }

// Appends as many spaces as the integer part of count, at least 1 and at most
// kMaxSpaces. Clamped in floating point, so huge or NaN counts stay defined.
inline void append_spaces(strbuf* out, double count) {
    static const char kSpaces[kMaxSpaces] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    int n = 1;
    if (count >= kMaxSpaces)
        n = kMaxSpaces;
    else if (count >= 1.0)
        n = static_cast<int>(count);
    buf_bytes(out, kSpaces, static_cast<std::uint64_t>(n));
}

}  // namespace lectern
