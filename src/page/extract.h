// Text of one page of a loaded document.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "page/accel/node_answers.h"
#include "page/page_ctx.h"

namespace lectern {

// Storage that one page hands on to the next in a run of pages, so that the
// text and scratch buffers are allocated once per run rather than per page,
// and the page tree's nodes are read once.
struct page_buffers {
    strbuf out;
    strbuf scratch;
    strbuf operand;
    node_answers nodes;
};
void page_buffers_free(page_buffers* b);

// The buffers of one run of pages, freed when it goes out of scope.
struct scoped_page_buffers {
    page_buffers b;
    scoped_page_buffers() = default;
    ~scoped_page_buffers() { page_buffers_free(&b); }
    scoped_page_buffers(const scoped_page_buffers&) = delete;
    scoped_page_buffers& operator=(const scoped_page_buffers&) = delete;
};

// Heap text (std::malloc, freed by the caller) of page index (0-based, below
// the page count); the empty text when the page cannot be read; null when
// memory ran out for anything the page's text needed (its content, a form,
// a font, a buffer, the copy), so that a text is never short for want of
// memory. With a cache (made for doc) the
// page's fonts come from it and stay there for later pages; the text is the
// same with or without one. With keep the page's buffers are taken from it
// and given back to it.
char* extract_page(const document& doc, std::int32_t index, font_cache* cache = nullptr,
                   page_buffers* keep = nullptr);

}  // namespace lectern
