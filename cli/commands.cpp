#include "commands.h"

#include <cstdio>
#include <cstring>

#include "lectern.h"

namespace lectern::cli {
namespace {

int fail() {
    std::fprintf(stderr, "lectern: %s\n", lectern_last_error());
    return 1;
}

}  // namespace

int finish_stdout() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "lectern: write error on standard output\n");
        return 1;
    }
    return 0;
}

int run_pages(const request& req) {
    const int n = lectern_page_count(req.file.c_str());
    if (n < 0) return fail();
    std::printf("%d\n", n);
    return finish_stdout();
}

int run_text(const request& req) {
    if (req.has_out) return lectern_to_file(req.file.c_str(), req.out_path.c_str()) ? 0 : fail();
    const char* text = req.has_page ? lectern_extract_page(req.file.c_str(), req.page)
                                    : lectern_extract_all(req.file.c_str());
    if (!text) return fail();
    // The text exactly as the library gives it, as -o would write it.
    std::fwrite(text, 1, std::strlen(text), stdout);
    return finish_stdout();
}

int run_search(const request& req) {
    // The search answers with JSON in every case and tells a failure only
    // through the last-error text, so that text is cleared first.
    lectern_init();
    const char* answer = lectern_search(req.file.c_str(), req.term.c_str());
    if (lectern_last_error()[0] != '\0') return fail();
    std::printf("%s\n", answer);
    return finish_stdout();
}

}  // namespace lectern::cli
