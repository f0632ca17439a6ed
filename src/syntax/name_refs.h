// Dictionaries of named references such as "<< /F1 5 0 R /F2 7 0 R >>".
#pragma once

#include <cstdint>

namespace lectern {

// Names of up to 127 bytes, the longest a file is meant to use, are read; a
// longer one is passed over whole, as the content reader passes it over, so
// that no part of it can stand for a shorter name.
inline constexpr int kNameRefNameSize = 128;  // 127 bytes and a NUL

// One pair: the name's bytes (without the "/") where the dictionary lies, so
// the row lives as long as those bytes.
struct name_ref {
    const std::uint8_t* name = nullptr;  // not owned
    std::int32_t len = 0;                // 1 .. kNameRefNameSize - 1
    std::int64_t number = 0;             // positive
};

struct name_ref_list {
    name_ref* rows = nullptr;  // std::malloc block; owned
    std::int32_t count = 0;
    std::int32_t cap = 0;
};

// Reads every (name, number) pair of the dictionary whose "<<" is at pos
// into out, emptied first. False when memory for the rows ran out (out then
// holds the rows read before).
bool parse_name_refs(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                     name_ref_list* out);

void name_ref_list_free(name_ref_list* l);

}  // namespace lectern
