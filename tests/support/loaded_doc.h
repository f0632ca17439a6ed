// A document loaded from a file and a font cache made for it, each released
// with its holder: for tests and benchmarks that work below the entry
// points.
#pragma once

#include "doc/document.h"
#include "load/load.h"
#include "page/accel/font_cache.h"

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
    ~loaded_doc() { doc_free(&doc); }
    void release() {
        doc_free(&doc);
        ok = false;
    }
};

// A cache for the pages of one document, freed when it goes out of scope.
struct scoped_font_cache {
    font_cache cache;
    explicit scoped_font_cache(const document& doc) { font_cache_init(&cache, doc); }
    ~scoped_font_cache() { font_cache_free(&cache); }
    scoped_font_cache(const scoped_font_cache&) = delete;
    scoped_font_cache& operator=(const scoped_font_cache&) = delete;
};

}  // namespace lectern
