// A document loaded for one entry-point call and released on every path
// out of it, the exceptional ones included.
#pragma once

#include "doc/document.h"
#include "load/load.h"

namespace lectern {

struct loaded_doc {
    document doc;
    bool ok = false;

    // 0 when loaded, -1 after the loader has set the message.
    int load(const char* path) {
        const int r = doc_load(path, &doc);
        ok = r == 0;
        return r;
    }
    // doc_free is harmless on an empty record, and frees what a load left
    // behind when it was cut short by an exception (no memory).
    ~loaded_doc() { doc_free(&doc); }
    void release() {
        doc_free(&doc);
        ok = false;
    }
};

}  // namespace lectern
