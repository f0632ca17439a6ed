/* A host program in plain C99 over the public header: it must compile with
 * every warning as an error, link with the library and behave as documented
 * without any PDF at hand. */
#include <stdio.h>
#include <string.h>

#include "lectern.h"

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "host: failed: %s\n", what);
        ++failures;
    }
}

int main(int argc, char **argv) {
    const char *missing = argc > 1 ? argv[1] : "/nonexistent/lectern-host.pdf";
    char expected[1100];

    check(lectern_last_error() != NULL && lectern_last_error()[0] == '\0',
          "last error empty in a fresh process");
    check(lectern_page_count(missing) == -1, "page count of a missing file is -1");
    snprintf(expected, sizeof expected, "cannot open %s", missing);
    check(strcmp(lectern_last_error(), expected) == 0, "missing file reported by name");
    check(lectern_extract_all(missing) == NULL, "no text from a missing file");
    check(lectern_extract_page(missing, 1) == NULL, "no page from a missing file");
    check(lectern_to_file(missing, "/nonexistent/out.txt") == 0, "no file written");
    check(strcmp(lectern_search(NULL, "term"), "{\"found\":false,\"pages\":[],\"count\":0}") == 0,
          "search without a path gives the empty answer");
    check(strcmp(lectern_last_error(), "NULL argument") == 0, "search reports the null path");
    check(lectern_init() == 1, "init returns 1");
    check(lectern_last_error()[0] == '\0', "init clears the last error");
    lectern_cleanup();
    lectern_cleanup();

    if (failures == 0) printf("host: ok\n");
    return failures == 0 ? 0 : 1;
}
