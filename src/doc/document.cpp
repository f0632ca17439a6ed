// Growth of the document's containers and its release.
#include <cstdlib>
#include <cstring>

#include "doc/document.h"
#include "doc/lookup.h"
#include "syntax/fill_blocks.h"

namespace lectern {
namespace {

// Makes room for one more element: doubles cap (or sets the initial one).
// On failure the storage is kept, cap is set back to count and false is
// returned so the caller drops the element. A full block's successor is
// half filled at once, so it is a block to fill.
template <typename T>
bool grow(T*& items, std::int32_t count, std::int32_t& cap, std::int32_t initial) {
    if (count < cap) return true;
    if (cap > INT32_MAX / 2) { cap = count; return false; }
    const std::int32_t want = cap == 0 ? initial : cap * 2;
    const std::size_t bytes = static_cast<std::size_t>(want) * sizeof(T);
    void* p = regrow_to_fill(items, static_cast<std::size_t>(count) * sizeof(T), bytes);
    if (!p) { cap = count; return false; }
    items = static_cast<T*>(p);
    cap = want;
    return true;
}

}  // namespace

bool objvec_push(objvec* v, const obj_entry& e) {
    if (!grow(v->items, v->count, v->cap, 128)) return false;
    v->items[v->count++] = e;
    return true;
}

bool pagevec_push(pagevec* v, const page_entry& e) {
    if (!grow(v->items, v->count, v->cap, 64)) return false;
    v->items[v->count++] = e;
    return true;
}

void* arena_alloc(arena* a, std::int64_t size) {
    if (size < 0) return nullptr;
    void* block = std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
    if (!block) return nullptr;
    if (!grow(a->ptrs, a->count, a->cap, 4)) {
        std::free(block);
        return nullptr;
    }
    a->ptrs[a->count++] = block;
    a->bytes += size;
    return block;
}

void doc_free(document* doc) {
    std::free(doc->data);
    for (std::int32_t i = 0; i < doc->blocks.count; ++i) std::free(doc->blocks.ptrs[i]);
    std::free(doc->blocks.ptrs);
    objvec_unindex(&doc->objs);
    std::free(doc->objs.items);
    std::free(doc->pages.items);
    std::memset(static_cast<void*>(doc), 0, sizeof *doc);
}

}  // namespace lectern
