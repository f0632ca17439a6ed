/* The native library's in-process time for one document, for
 * bench/js_bench.mjs: lectern_extract_all on FILE RUNS times (after one
 * warm-up call), then the fastest call in milliseconds, the text's length
 * and the process's peak resident size in KiB, as one JSON line.
 *
 *   cc -O2 bench/text_loop.c -Iinclude -Lbuild-rel -llectern -Wl,-rpath,build-rel
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/resource.h>

#include <lectern.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s FILE RUNS\n", argv[0]);
        return 2;
    }
    const int runs = atoi(argv[2]);
    double best = -1;
    size_t len = 0;
    for (int i = 0; i <= runs; i++) {
        /* Each call loads the file afresh, as a call on another file would. */
        lectern_cleanup();
        const double t0 = now_ms();
        const char *text = lectern_extract_all(argv[1]);
        const double ms = now_ms() - t0;
        if (!text) {
            fprintf(stderr, "%s\n", lectern_last_error());
            return 1;
        }
        len = strlen(text);
        if (i > 0 && (best < 0 || ms < best)) best = ms;
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    printf("{\"min_ms\":%.3f,\"bytes\":%zu,\"maxrss_kb\":%ld}\n", best, len, ru.ru_maxrss);
    return 0;
}
