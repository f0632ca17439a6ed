// The rules of text space shared by the interpreter and glyph placement:
// the matrix scale, when a baseline change is a new line and a gap a space,
// the run of spaces a gap turns into, and the adjustments of text arrays.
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

// A line change is anything further than this from the previous baseline,
// in font-size units, but never more than half a unit of text space.
inline constexpr double kLineTolerance = 0.2;
inline constexpr double kMaxLineTolerance = 0.5;
// Sizes at or below this are taken as kSmallSizeStandIn for the thresholds:
// such text is usually drawn at size 1 and scaled up by the text matrix.
inline constexpr double kSmallSize = 1.0;
inline constexpr double kSmallSizeStandIn = 10.0;
inline constexpr double kSmallSizeTolerance = 2.0;

// A gap becomes spaces only above both of these fractions of the size; each
// space counts half the size.
inline constexpr double kGapFloor = 0.05;
inline constexpr double kGapThreshold = 0.12;
inline constexpr double kGapSpace = 0.5;

// The thresholds of glyph placement, fixed while text is shown.
struct line_rule {
    double tol;  // largest baseline change that stays on the line
    double f;    // the size gaps are measured in
    // The two lower bounds a gap must pass, as products of f (kGapFloor * f,
    // kGapThreshold * f): computed once, they are the same doubles.
    double gap_floor, gap_threshold;
};

// The thresholds for text of the given size and matrix scales.
inline line_rule line_rule_of(double size, double scale_x, double scale_y) {
    double tol = kSmallSizeTolerance;
    double f = kSmallSizeStandIn;
    if (size > kSmallSize) {
        tol = kLineTolerance * size;
        f = size;
    }
    f = scaled_by(f, scale_x);
    tol = scaled_by(tol, scale_y);
    if (tol > kMaxLineTolerance) tol = kMaxLineTolerance;
    return {tol, f, kGapFloor * f, kGapThreshold * f};
}

// The integer part of count, at least 1 and at most kMaxSpaces. Clamped in
// floating point, so huge or NaN counts stay defined.
inline int space_count(double count) {
    int n = 1;
    if (count >= kMaxSpaces)
        n = kMaxSpaces;
    else if (count >= 1.0)
        n = static_cast<int>(count);
    return n;
}

inline constexpr char kSpaces[kMaxSpaces] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Appends space_count(count) spaces.
inline void append_spaces(strbuf* out, double count) {
    buf_small(out, kSpaces, static_cast<std::uint64_t>(space_count(count)));
}

// An adjustment counts a space as a quarter of the font size, and turns into
// spaces only above half a space and above this fraction of the size.
inline constexpr double kAdjustSpace = 0.25;
inline constexpr double kAdjustFloor = 0.05;

// What the adjustments of a text array depend on besides their number,
// fixed for a size and matrix x scale.
struct adjust_rule {
    double size;
    double scale;      // the matrix x scale when set, else 1
    bool scaled;
    double space;      // kAdjustSpace * size, scaled
    double half;       // half of that
    double floor;      // kAdjustFloor * size, scaled
};

inline adjust_rule adjust_rule_of(double size, double scale_x) {
    const bool scaled = scale_x > kMinMatrixScale;
    const double s = scaled ? scale_x : 1.0;
    const double u = (kAdjustSpace * size) * s;
    return {size, s, scaled, u, 0.5 * u, (size * kAdjustFloor) * s};
}

// A number inside a text array: appends the spaces a wide enough leftward
// gap calls for and returns how far x moves.
inline double adjustment_step(strbuf* out, double v, const adjust_rule& a) {
    double k = (-v / 1000.0) * a.size;
    if (a.scaled) k *= a.scale;
    if (k > a.half && k > a.floor) append_spaces(out, k / a.space + 0.5);
    return k;
}

// The same at the given size and matrix x scale.
inline double adjustment_step(strbuf* out, double v, double size, double scale_x) {
    return adjustment_step(out, v, adjust_rule_of(size, scale_x));
}

}  // namespace lectern
