// Readers of the two PDF string forms. Both start at pos + 1 without
// checking the opening delimiter and append the string's bytes to out.
#pragma once

#include <cstdint>

#include "syntax/buffers.h"

namespace lectern {

// Literal string "(...)": 1 when the balancing ")" was found, else 0; *end
// receives the position after the last byte consumed.
int parse_literal_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                          strbuf* out, std::int64_t* end);

// Hex string "<...>": *end receives the position after ">" or len.
void parse_hex_string2(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                       strbuf* out, std::int64_t* end);

}  // namespace lectern
