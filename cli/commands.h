// The commands, each over the public C interface only. Each returns the
// process exit status: 0 done, 1 the library reported a failure (its
// last-error text has been printed).
#pragma once

#include <string>

#include "args.h"

namespace lectern::cli {

// The file a command reads: the path given to the library, and the name
// the messages use for it (the path itself, or "<stdin>" for standard
// input, whose /proc path means nothing to the user).
struct input {
    std::string path;
    std::string name;
};

int run_pages(const request& req, const input& in);
int run_text(const request& req, const input& in);
int run_search(const request& req, const input& in);

// text --pages: the listed pages in the list's order (text_pages.cpp).
int run_text_pages(const request& req, const input& in);

// Prints "lectern: " and the library's last-error text, the input named as
// the user knows it, and returns 1.
int report_failure(const input& in);

// 0 when everything printed to stdout reached it, else 1 with a message.
int finish_stdout();

}  // namespace lectern::cli
