// The text of a whole document, as the text entry points hand it out.
#pragma once

namespace lectern {

// Loads path and returns the text of all its pages joined by form feeds, as
// a std::malloc string the caller frees; null on failure with the message
// set.
char* extract_all_pages(const char* path);

}  // namespace lectern
