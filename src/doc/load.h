// Loading a PDF file into a document.
#pragma once

#include "doc/document.h"

namespace lectern {

// 0 when loaded (release with doc_free), -1 on failure after set_error; on
// failure nothing needs releasing.
int doc_load(const char* path, document* doc);

}  // namespace lectern
