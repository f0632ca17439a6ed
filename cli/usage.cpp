/*
 * Holds the usage, help and version texts as literals written through stdio. The help text starts
 * with the usage text, so the synopsis is kept in one place.
 */
#include "usage.h"

#ifndef LECTERN_VERSION
// A build that defines LECTERN_VERSION must give a string literal, because print_version passes it
// to %s.
#define LECTERN_VERSION "unknown"
#endif

namespace lectern::cli {

// The caller picks the stream, so the same synopsis can go to stdout as part of the help or to
// another stream.
void print_usage(std::FILE* to) {
    std::fputs(
        "usage: lectern pages FILE\n"
        "       lectern text FILE [--page N]\n"
        "       lectern text FILE [--pages LIST] [-o OUT]\n"
        "       lectern search FILE TERM\n"
        "       lectern --help | --version\n",
        to);
}

// Both parts go to stdout, so the synopsis comes before the descriptions.
void print_help() {
    print_usage(stdout);
    std::fputs(
        "\n"
        "  pages FILE              print the number of pages\n"
        "  text FILE               print the text of all pages, separated by form feeds\n"
        "  text FILE --page N      print the text of page N (1-based)\n"
        "  text FILE --pages LIST  print the pages of LIST in its order, for example\n"
        "                          3  2-5  7- (to the last)  -4 (from the first)  1,3,8-9\n"
        "  text FILE -o OUT        write the text to OUT instead of standard output\n"
        "  search FILE TERM        print the pages containing TERM as JSON; case and\n"
        "                          whitespace are ignored\n"
        "\n"
        "FILE - reads standard input; -o - writes to standard output.\n"
        "Exit status: 0 on success; 1 when the file cannot be read, has no such page,\n"
        "or the text cannot be written; 2 on a usage error.\n"
        "The manual page lectern(1) tells more.\n",
        stdout);
}

void print_version() { std::printf("lectern %s\n", LECTERN_VERSION); }

}  // namespace lectern::cli
