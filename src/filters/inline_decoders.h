// The three decoders of text-safe encodings that the filter chain runs
// itself: ASCII hex, ASCII base-85 and run-length (ascii_hex.cpp,
// ascii85.cpp, run_length.cpp). None of them fails on bad data; each keeps
// what it decoded up to where the data ends or breaks off.
#pragma once

#include <cstdint>

namespace lectern {

// Each decodes in[0, n) into a fresh malloc block: 1 with *out (freed by the
// caller) and *out_len, 0 when the output would pass 256 MiB, -1 when memory
// ran out (in both cases nothing is left allocated).
int ascii_hex_decode(const std::uint8_t* in, std::int64_t n, std::uint8_t** out,
                     std::int64_t* out_len);
int ascii85_decode(const std::uint8_t* in, std::int64_t n, std::uint8_t** out,
                   std::int64_t* out_len);
int run_length_decode(const std::uint8_t* in, std::int64_t n, std::uint8_t** out,
                      std::int64_t* out_len);

}  // namespace lectern
