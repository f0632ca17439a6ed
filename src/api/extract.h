// The text of a whole document, as the text entry points hand it out.
#pragma once

#include <cstdint>

namespace lectern {

// Loads path and returns the text of all its pages joined by form feeds, as
// a std::malloc string the caller frees; null on failure with the message
// set. page_count, when given, receives 0 at once and the page count once
// the document has loaded with pages.
char* extract_pages_range(const char* path, std::int32_t* page_count);

}  // namespace lectern
