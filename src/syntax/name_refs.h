// Dictionaries of named references such as "<< /F1 5 0 R /F2 7 0 R >>".
#pragma once

#include <cstdint>

namespace lectern {

inline constexpr int kNameRefRows = 128;
inline constexpr int kNameRefNameSize = 64;  // 63 bytes and a NUL

// Reads the (name, number) pairs of the dictionary whose "<<" is at pos into
// the caller's tables of kNameRefRows rows; returns the number of rows filled.
int parse_name_refs(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                    char (*names)[kNameRefNameSize], std::int64_t* numbers);

}  // namespace lectern
