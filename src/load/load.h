// Loading a PDF file into a document.
#pragma once

#include <cstdint>

#include "doc/document.h"

namespace lectern {

// 0 when loaded (release with doc_free), -1 on failure after set_error; on
// failure nothing needs releasing.
int doc_load(const char* path, document* doc);

// The same for bytes already read from path (a std::malloc block of len > 0
// bytes), which the document owns from now on, whatever the outcome: on
// failure they are freed. path only names the file in messages.
int doc_load_bytes(const char* path, std::uint8_t* bytes, std::int64_t len, document* doc);

}  // namespace lectern
