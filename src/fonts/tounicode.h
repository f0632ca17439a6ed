// ToUnicode maps: the map store of a font_info (tu_store.cpp) and the CMap
// readers that fill it (cmap_read.cpp, cmap_strings.cpp).
#pragma once

#include <cstdint>

#include "fonts/font_info.h"

namespace lectern {

inline constexpr int kMaxMappedCodePoints = 16;  // code points one code stands for
inline constexpr std::uint32_t kPoolRef = 0x80000000u;  // tu_map word: index into tu_pool

// Maps code (0..0xFFFF) to the n code points at cps, replacing an earlier
// mapping. Codes above 0xFFFF, n <= 0 and allocation failures store nothing.
void tu_set(font_info* f, std::int64_t code, const std::uint32_t* cps, std::int32_t n);

// Reads the hex string whose "<" is at pos into dst (at most cap bytes;
// further pairs are dropped); *stored receives the bytes stored. Returns the
// position after ">", or len when the data ends first.
std::int64_t cm_hex(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                    std::uint8_t* dst, std::int32_t cap, std::int32_t* stored);

// UTF-16BE bytes to at most 16 code points (malformed surrogates become
// U+FFFD; one byte alone is its own value). Returns the count.
std::int32_t cm_utf16(const std::uint8_t* bytes, std::int32_t n,
                      std::uint32_t out[kMaxMappedCodePoints]);

// Reads the bfchar and bfrange sections of decoded CMap bytes into f's map.
void tu_read_cmap(font_info* f, const std::uint8_t* data, std::int64_t len);

}  // namespace lectern
