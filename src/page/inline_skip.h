// Stepping over the parts of content that carry no text operators: inline
// dictionaries (marked-content property lists) and inline image data.
#pragma once

#include <cstdint>

namespace lectern {

// Position just past the ">>" closing the dictionary whose "<<" is at pos,
// or a position at or past len when the data ends first; pos when pos >= len.
std::int64_t skip_inline_dict(const std::uint8_t* p, std::int64_t len, std::int64_t pos);

// Position just after the "EI" that ends the inline image whose ID operator
// has its D at d, or -1 when the data ends first.
std::int64_t skip_inline_image(const std::uint8_t* p, std::int64_t len, std::int64_t d);

}  // namespace lectern
