// Texts the command line prints about itself.
#pragma once

#include <cstdio>

namespace lectern::cli {

void print_usage(std::FILE* to);
void print_help();     // usage and a line per command, to stdout
void print_version();  // "lectern X.Y.Z", to stdout

}  // namespace lectern::cli
