// The bits of a double, to compare two values for exact equality in one
// integer test. std::bit_cast is missing from some C++ libraries (that of
// the WebAssembly build among them); the compiler's builtin is the same.
#pragma once

#include <cstdint>

namespace lectern {

inline std::uint64_t double_bits(double v) { return __builtin_bit_cast(std::uint64_t, v); }

}  // namespace lectern
