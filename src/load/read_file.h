// Reading a file whole, with the loader's messages for what can go wrong,
// or finding that its bytes equal bytes already held.
#pragma once

#include <cstdint>
#include <span>

namespace lectern {

enum class read_outcome { failed, same, read };

// failed: the message is set and nothing is allocated. same: the file's
// bytes equal `known` (which is non-empty) and nothing is allocated. read:
// *bytes is a std::malloc block of the file's *len bytes, owned by the caller.
read_outcome read_file(const char* path, std::span<const std::uint8_t> known,
                       std::uint8_t** bytes, std::int64_t* len);

}  // namespace lectern
