#include "usage.h"

#ifndef LECTERN_VERSION
#define LECTERN_VERSION "unknown"
#endif

namespace lectern::cli {

void print_usage(std::FILE* to) {
    std::fputs(
        "usage: lectern pages FILE\n"
        "       lectern text FILE [--page N | -o OUT]\n"
        "       lectern search FILE TERM\n"
        "       lectern --help | --version\n",
        to);
}

void print_help() {
    print_usage(stdout);
    std::fputs(
        "\n"
        "  pages FILE          print the number of pages\n"
        "  text FILE           print the text of all pages, separated by form feeds\n"
        "  text FILE --page N  print the text of page N (1-based)\n"
        "  text FILE -o OUT    write the text of all pages to OUT\n"
        "  search FILE TERM    print the pages containing TERM as JSON; case and\n"
        "                      whitespace are ignored\n"
        "\n"
        "Exit status: 0 on success, 1 when the file cannot be read or has no such page,\n"
        "2 on a usage error.\n",
        stdout);
}

void print_version() { std::printf("lectern %s\n", LECTERN_VERSION); }

}  // namespace lectern::cli
