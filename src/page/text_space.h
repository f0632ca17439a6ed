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
    buf_small(out, kSpaces, static_cast<std::uint64_t>(n));
}

// An adjustment counts a space as a quarter of the font size, and turns into
// spaces only above half a space and above this fraction of the size.
inline constexpr double kAdjustSpace = 0.25;
inline constexpr double kAdjustFloor = 0.05;

// A number inside a text array at the given size and matrix x scale: appends
// the spaces a wide enough leftward gap calls for and returns how far x
// moves.
inline double adjustment_step(strbuf* out, double v, double size, double scale_x) {
    double k = (-v / 1000.0) * size;
    double s = 1.0;
    if (scale_x > kMinMatrixScale) {
        k *= scale_x;
        s = scale_x;
    }
    const double u = (kAdjustSpace * size) * s;
    if (k > 0.5 * u && k > (size * kAdjustFloor) * s) append_spaces(out, k / u + 0.5);
    return k;
}

}  // namespace lectern
