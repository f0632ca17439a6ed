// The state-managing entry points and the page count. The text entry points
// live in extract.cpp, the search in search.cpp.
#include "lectern.h"

#include "api/boundary.h"
#include "api/error.h"
#include "api/kept_doc.h"
#include "api/thread_state.h"

using namespace lectern;

extern "C" {

int lectern_init(void) {
    clear_error();
    return 1;
}

void lectern_cleanup(void) { release_thread_state(); }

const char* lectern_last_error(void) { return last_error(); }

int lectern_page_count(const char* path) {
    return guarded(-1, [&] {
        const kept_doc* k = open_doc(path);
        if (!k) return -1;
        if (!k->doc.has_pages) {
            set_error("no pages found in %s", path);
            return -1;
        }
        return static_cast<int>(k->doc.pages.count);
    });
}

}  // extern "C"
