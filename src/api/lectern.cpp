// The state-managing entry points and the page count. The text entry points
// live in extract.cpp, the search in search.cpp.
#include "lectern.h"

#include <cstdlib>

#include "api/boundary.h"
#include "api/error.h"
#include "api/loaded_doc.h"
#include "api/result.h"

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
        loaded_doc d;
        if (d.load(path) != 0) return -1;
        if (!d.doc.has_pages) {
            set_error("no pages found in %s", path);
            return -1;
        }
        return static_cast<int>(d.doc.pages.count);
    });
}

}  // extern "C"
