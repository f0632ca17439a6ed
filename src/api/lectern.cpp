// The state-managing entry points and the page count. The text entry points
// live in extract.cpp, the search in search.cpp.
#include "lectern.h"

#include <cstdlib>

#include "api/boundary.h"
#include "api/error.h"
#include "api/result.h"
#include "doc/load.h"

using namespace lectern;

namespace lectern {
char* g_result = nullptr;
}

extern "C" {

int lectern_init(void) {
    clear_error();
    return 1;
}

void lectern_cleanup(void) {
    clear_error();
    std::free(g_result);
    g_result = nullptr;
}

const char* lectern_last_error(void) { return g_err; }

int lectern_page_count(const char* path) {
    return guarded(-1, [&] {
        document doc;
        if (doc_load(path, &doc) != 0) return -1;
        if (!doc.has_pages) {
            set_error("no pages found in %s", path);
            doc_free(&doc);
            return -1;
        }
        const int count = doc.pages.count;
        doc_free(&doc);
        return count;
    });
}

}  // extern "C"
