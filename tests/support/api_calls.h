// Calls of the C interface recorded as text, so that whole sequences of
// calls can be compared: each call gives its result and the last error
// after it.
#pragma once

#include <string>

#include "lectern.h"
#include "test_files.h"

namespace lectern::test {

enum class api_op { page_count, extract_all, extract_page, to_file, search, init, cleanup, last_error };

struct api_call {
    api_op op = api_op::page_count;
    std::string path;
    int page = 0;        // extract_page
    std::string term;    // search
    std::string out;     // to_file
};

inline std::string text_or_null(const char* s) { return s ? "text:" + std::string(s) : "null"; }

// Makes the call; the result (a to_file result with the file written), then
// '|' and the last-error text.
inline std::string perform(const api_call& c) {
    std::string r;
    const char* p = c.path.c_str();
    switch (c.op) {
    case api_op::page_count: r = std::to_string(lectern_page_count(p)); break;
    case api_op::extract_all: r = text_or_null(lectern_extract_all(p)); break;
    case api_op::extract_page: r = text_or_null(lectern_extract_page(p, c.page)); break;
    case api_op::to_file:
        r = std::to_string(lectern_to_file(p, c.out.c_str()));
        if (r == "1") r += ":" + slurp(c.out);
        break;
    case api_op::search: r = lectern_search(p, c.term.c_str()); break;
    case api_op::init: r = std::to_string(lectern_init()); break;
    case api_op::cleanup: lectern_cleanup(); break;
    case api_op::last_error: break;
    }
    return r + "|" + lectern_last_error();
}

}  // namespace lectern::test
