// The command line, read into one record before anything runs.
#pragma once

#include <string>
#include <vector>

#include "page_list.h"

namespace lectern::cli {

enum class command { none, help, version, pages, text, search };

struct request {
    command cmd = command::none;
    std::string file;
    std::string term;      // search
    std::string out_path;  // text -o, when it names a file ("-o -" is stdout)
    bool has_out = false;
    bool has_page = false;
    int page = 0;          // text --page, 1 or more (the library checks it against the document)
    bool has_pages = false;
    std::vector<page_range> pages;  // text --pages, in the order given
};

// Reads argv into req. Returns "" when the line is well formed, else a
// one-line description of what is wrong (the caller prints usage with it).
std::string parse_args(int argc, const char* const* argv, request& req);

}  // namespace lectern::cli
