// text --pages LIST: each listed page from lectern_extract_page, joined as
// the whole-document text is joined, so that --pages 1- prints exactly what
// a plain `text` prints.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "lectern.h"
#include "text_sink.h"

namespace lectern::cli {
namespace {

// Settles open ends against the page count. Returns the first listed page
// beyond the document, or 0 when every page exists.
int settle(std::vector<page_range>& ranges, int count) {
    for (page_range& r : ranges) {
        if (r.last == 0) r.last = count;
        if (r.first > count) return r.first;
        if (r.last > count) return r.last;
    }
    return 0;
}

}  // namespace

int run_text_pages(const request& req, const input& in) {
    const char* path = in.path.c_str();
    std::vector<page_range> ranges = req.pages;
    const int count = lectern_page_count(path);
    // A document that cannot be read, or has no pages, fails as a page call
    // does, so the message is the one --page N gives. (Had the page call
    // succeeded, the page count's message would still be the last error.)
    if (count < 0) {
        lectern_extract_page(path, ranges.front().first);
        return report_failure(in);
    }
    // Every page is checked before anything is written: a bad list leaves
    // standard output and OUT untouched.
    if (const int beyond = settle(ranges, count); beyond != 0) {
        if (!lectern_extract_page(path, beyond)) return report_failure(in);
    }

    text_sink out;
    if (req.has_out && !open_sink(req.out_path, out)) {
        std::fprintf(stderr, "lectern: cannot write %s\n", req.out_path.c_str());
        return 1;
    }
    // The whole-document rule: a form feed goes between two pages once some
    // text has been written, so leading empty pages add none.
    bool wrote_text = false;
    bool first = true;
    for (const page_range& r : ranges) {
        for (std::int64_t p = r.first; p <= r.last; ++p) {
            const char* text = lectern_extract_page(path, static_cast<int>(p));
            if (!text) return report_failure(in);
            if (!first && wrote_text && !put(out, "\f")) return finish_sink(out);
            if (!put(out, text)) return finish_sink(out);
            wrote_text = wrote_text || text[0] != '\0';
            first = false;
        }
    }
    return finish_sink(out);
}

}  // namespace lectern::cli
