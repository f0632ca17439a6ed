// The constant tables of DEFLATE and the decode tables of the fixed-Huffman
// codes, which are built once per process.
#pragma once

#include <array>
#include <cstdint>

#include "filters/huffman_table.h"

namespace lectern::inflate_detail {

inline constexpr int kMaxLitCodes = 286;
inline constexpr int kMaxDistCodes = 30;
inline constexpr int kCodeLenCodes = 19;
inline constexpr int kFixedLitCodes = 288;

inline constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,
                                                  15, 17, 19, 23, 27, 31, 35, 43,  51,  59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::uint16_t kDistBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The order in which the code-length code's lengths are sent.
inline constexpr std::uint8_t kCodeLenOrder[kCodeLenCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

// symbol_info() of every literal/length symbol (286 and 287 exist only in
// the fixed code and are unusable), distance symbol and code-length symbol.
inline constexpr std::array<std::uint32_t, kFixedLitCodes> kLitInfo = [] {
    std::array<std::uint32_t, kFixedLitCodes> t{};
    for (int s = 0; s < 256; ++s) t[s] = symbol_info(kind_value, 0, static_cast<std::uint32_t>(s));
    t[256] = symbol_info(kind_end, 0, 0);
    for (int s = 257; s < 286; ++s)
        t[s] = symbol_info(kind_length, kLengthExtra[s - 257], kLengthBase[s - 257]);
    t[286] = t[287] = symbol_info(kind_bad, 0, 0);
    return t;
}();

inline constexpr std::array<std::uint32_t, kMaxDistCodes> kDistInfo = [] {
    std::array<std::uint32_t, kMaxDistCodes> t{};
    for (int s = 0; s < kMaxDistCodes; ++s)
        t[s] = symbol_info(kind_value, kDistExtra[s], kDistBase[s]);
    return t;
}();

inline constexpr std::array<std::uint32_t, kCodeLenCodes> kCodeLenInfo = [] {
    std::array<std::uint32_t, kCodeLenCodes> t{};
    for (int s = 0; s < kCodeLenCodes; ++s) t[s] = symbol_info(kind_value, 0, static_cast<std::uint32_t>(s));
    return t;
}();

struct fixed_tables {
    std::uint32_t lit[kLitTableSize];
    std::uint32_t dist[kDistTableSize];
};

// The fixed-Huffman decode tables, built once on the first call (safely
// when threads call at the same time) and never rebuilt.
const fixed_tables& fixed_huffman_tables();

}  // namespace lectern::inflate_detail
