// The commands, each over the public C interface only. Each returns the
// process exit status: 0 done, 1 the library reported a failure (its
// last-error text has been printed).
#pragma once

#include "args.h"

namespace lectern::cli {

int run_pages(const request& req);
int run_text(const request& req);
int run_search(const request& req);

// 0 when everything printed to stdout reached it, else 1 with a message: a
// full disk or closed pipe must not pass for success.
int finish_stdout();

}  // namespace lectern::cli
