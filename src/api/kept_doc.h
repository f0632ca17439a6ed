// The last document a thread loaded, kept for its next call on the same
// file: the file's bytes, the object index, the page list and the fonts and
// resource rows parsed so far. Each call still reads the file and uses the
// kept document only when every byte is unchanged.
#pragma once

#include <string>

#include "doc/document.h"
#include "page/accel/font_cache.h"

namespace lectern {

struct kept_doc {
    std::string path;
    document doc;
    font_cache fonts;  // made for doc
    bool live = false;

    kept_doc() = default;
    kept_doc(const kept_doc&) = delete;
    kept_doc& operator=(const kept_doc&) = delete;
    ~kept_doc();
};

// The document of path for this call: the calling thread's kept one when
// the file's bytes equal its bytes, else the file loaded afresh, which then
// replaces it. Null after set_error, with nothing kept.
kept_doc* open_doc(const char* path);

// Releases what k holds, if anything; k can be used again.
void release_kept_doc(kept_doc* k);

}  // namespace lectern
