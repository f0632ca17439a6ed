// Decoding one indexed stream object through its Filter chain.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "syntax/buffers.h"

namespace lectern {

// 1 with the decoded bytes (and a NUL) in out, which the caller passes empty
// and then owns; 0 when the stream cannot be decoded, -1 when memory ran out
// (in both cases out holds no storage).
int decode_stream(const std::uint8_t* data, std::int64_t len, const obj_entry& e, decbuf* out);

}  // namespace lectern
