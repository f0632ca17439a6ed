// Runs a stream's filters, in order, over its raw bytes.
#pragma once

#include <cstdint>

namespace lectern {

// Streams longer than this are not decoded, and no DEFLATE stage gives more.
inline constexpr std::int64_t kMaxStreamBytes = 268435456;  // 256 MiB

// The filter list: names each followed by one space, at most this long.
inline constexpr std::int64_t kMaxFilterList = 224;

// Runs the filters named in list[0, list_len) over raw[0, n).
// Names are matched exactly; one that names no decoder is skipped. 1 with
// *out a malloc block of *out_len bytes that the caller frees; 0 when a
// stage failed, -1 when memory ran out (in both cases nothing is left
// allocated).
int run_filter_chain(const char* list, std::int64_t list_len, const std::uint8_t* raw,
                     std::int64_t n, std::uint8_t** out, std::int64_t* out_len);

}  // namespace lectern
