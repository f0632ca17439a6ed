// The text entry points: one page, all pages, all pages into a file.
#include "api/extract.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/boundary.h"
#include "api/error.h"
#include "api/kept_doc.h"
#include "api/owned_text.h"
#include "api/thread_state.h"
#include "lectern.h"
#include "page/accel/font_cache.h"
#include "page/extract.h"
#include "syntax/buffers.h"
#include "syntax/fill_blocks.h"

namespace lectern {

char* extract_all_pages(const char* path) {
    kept_doc* k = open_doc(path);
    if (!k) return nullptr;
    if (!k->doc.has_pages) {
        set_error("document has no page tree / pages: %s", path);
        return nullptr;
    }
    // Loading sets has_pages only for a positive count.
    const std::int32_t n = k->doc.pages.count;

    scoped_strbuf whole;
    strbuf& all = whole.b;
    // A document's text runs to about as many bytes as its file: a large
    // file's text will fill its first block.
    if (static_cast<std::uint64_t>(k->doc.len) >= kFillBlockMin)
        strbuf_reserve_first_to_fill(&all);
    else
        strbuf_reserve_first(&all);
    // A strbuf that cannot grow drops everything it held; the text would
    // then come back cut without a word, so that is a failure instead.
    auto append = [&all](const char* s, std::uint64_t n_bytes) {
        const std::uint64_t before = all.len;
        buf_bytes(&all, s, n_bytes);
        return all.len == before + n_bytes;
    };
    scoped_page_buffers keep;
    // Pages that share fonts parse each of them once, in this call and the
    // next ones on the same file.
    for (std::int32_t i = 0; i < n; ++i) {
        owned_text page{extract_page(k->doc, i, &k->fonts, &keep.b)};
        // A page that memory ran short for fails the whole text: leaving it
        // out would hand back less than the document holds.
        bool ok = page.p && append(page.p, std::strlen(page.p));
        // Separators only once some text exists: leading empty pages add none.
        if (ok && i + 1 < n && all.len > 0) ok = append("\f", 1);
        if (!ok) {
            set_error("out of memory");
            return nullptr;
        }
    }
    // The text is handed over rather than copied: a second copy of a large
    // document's text would cost as many fresh pages again. The buffer
    // always holds its NUL once it has storage.
    if (!all.data) {
        set_error("out of memory");
        return nullptr;
    }
    char* text = all.data;
    const std::size_t size = static_cast<std::size_t>(all.len) + 1;
    all = {};
    // Shrinking keeps the block where it is; if it cannot be done, the
    // larger block is as good.
    if (char* fitted = static_cast<char*>(std::realloc(text, size))) text = fitted;
    return text;
}

}  // namespace lectern

using namespace lectern;

extern "C" {

const char* lectern_extract_all(const char* path) {
    return guarded<const char*>(nullptr, [&]() -> const char* {
        if (!path) {
            set_error("NULL path argument");
            return nullptr;
        }
        owned_text text{extract_all_pages(path)};
        if (!text.p) return nullptr;
        // open_doc made the held part.
        return this_thread_state().held->result.replace(text.take());
    });
}

const char* lectern_extract_page(const char* path, int page) {
    return guarded<const char*>(nullptr, [&]() -> const char* {
        if (!path) {
            set_error("NULL path argument");
            return nullptr;
        }
        if (page < 1) {
            set_error("page number must be >= 1 (got %d)", page);
            return nullptr;
        }
        kept_doc* k = open_doc(path);
        if (!k) return nullptr;
        const int count = k->doc.has_pages ? k->doc.pages.count : 0;
        if (count < page) {
            set_error("page %d out of range (document has %d pages)", page, count);
            return nullptr;
        }
        owned_text text{extract_page(k->doc, page - 1, &k->fonts)};
        if (!text.p) {
            set_error("out of memory");
            return nullptr;
        }
        // open_doc made the held part.
        return this_thread_state().held->result.replace(text.take());
    });
}

int lectern_to_file(const char* path, const char* out_path) {
    return guarded(0, [&] {
        if (!path || !out_path) {
            set_error("NULL path argument");
            return 0;
        }
        // The text is complete and the kept document holds its own copy of
        // the bytes before the output is opened, so out_path may name the
        // input file.
        owned_text text{extract_all_pages(path)};
        if (!text.p) return 0;
        std::FILE* f = std::fopen(out_path, "wb");
        if (!f) {
            set_error("cannot write %s", out_path);
            return 0;
        }
        const std::size_t n = std::strlen(text.p);
        const std::size_t written = n > 0 ? std::fwrite(text.p, 1, n, f) : 0;
        // Buffered bytes reach the file only at the close, so its failure
        // (a full disk, say) is a write error as well.
        const bool closed = std::fclose(f) == 0;
        if (written != n || !closed) {
            set_error("write error on %s", out_path);
            return 0;
        }
        clear_error();
        return 1;
    });
}

}  // extern "C"
