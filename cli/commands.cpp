#include "commands.h"

#include <cstdio>
#include <cstring>

#include "lectern.h"
#include "text_sink.h"

namespace lectern::cli {

int report_failure(const input& in) {
    std::string message = lectern_last_error();
    if (in.name != in.path && !in.path.empty()) {
        for (std::size_t at = message.find(in.path); at != std::string::npos;
             at = message.find(in.path, at + in.name.size()))
            message.replace(at, in.path.size(), in.name);
    }
    std::fprintf(stderr, "lectern: %s\n", message.c_str());
    return 1;
}

int finish_stdout() {
    text_sink out;
    return finish_sink(out);
}

int run_pages(const request&, const input& in) {
    const int n = lectern_page_count(in.path.c_str());
    if (n < 0) return report_failure(in);
    std::printf("%d\n", n);
    return finish_stdout();
}

int run_text(const request& req, const input& in) {
    if (req.has_pages) return run_text_pages(req, in);
    if (req.has_out)
        return lectern_to_file(in.path.c_str(), req.out_path.c_str()) ? 0 : report_failure(in);
    const char* text = req.has_page ? lectern_extract_page(in.path.c_str(), req.page)
                                    : lectern_extract_all(in.path.c_str());
    if (!text) return report_failure(in);
    // The text exactly as the library gives it, as -o would write it.
    std::fwrite(text, 1, std::strlen(text), stdout);
    return finish_stdout();
}

int run_search(const request& req, const input& in) {
    // The search answers with JSON in every case and tells a failure only
    // through the last-error text, so that text is cleared first.
    lectern_init();
    const char* answer = lectern_search(in.path.c_str(), req.term.c_str());
    if (lectern_last_error()[0] != '\0') return report_failure(in);
    std::printf("%s\n", answer);
    return finish_stdout();
}

}  // namespace lectern::cli
