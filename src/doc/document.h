// The loaded document: the file's bytes, the index of its objects, the page
// list, two trailer facts and the heap blocks made while loading. Nothing is
// parsed into trees; every later step reads byte ranges these records point
// at. Positions are byte offsets into `data`, -1 meaning absent.
#pragma once

#include <cstdint>

namespace lectern {

inline constexpr std::int64_t kMaxObjectNumber = 8388607;

// One object of the file. A direct object (found by scanning) has hdr_pos >= 0
// and bytes == nullptr; a compressed object (taken from an object stream) has
// in_objstm 1, every position -1 and its text in bytes[0, bytes_len).
struct obj_entry {
    std::int64_t num = 0;
    std::int64_t hdr_pos = -1;     // first digit of the object number
    std::int64_t dict_pos = -1;    // the '<' that begins a dictionary body
    std::int64_t stream_pos = -1;  // the "stream" keyword
    std::int64_t data_pos = -1;    // first byte of stream data
    std::int64_t data_end = -1;    // one past the last byte of stream data
    std::int64_t endobj_pos = -1;  // the "endobj" keyword
    std::int32_t has_stream = 0;
    std::int32_t in_objstm = 0;
    const std::uint8_t* bytes = nullptr;  // compressed object: inside an arena block
    std::int64_t bytes_len = 0;
};

// Lookup aid kept beside an objvec: `order` lists entry positions sorted by
// (num, position), so the first entry of a number is found by binary search.
struct obj_lookup {
    std::int32_t* order = nullptr;
    std::int32_t count = 0;
};

struct objvec {
    obj_entry* items = nullptr;
    std::int32_t count = 0;
    std::int32_t cap = 0;
    obj_lookup lookup;  // built by objvec_index; empty means linear scans
};

struct page_entry {
    std::int64_t num = 0;  // object number of the page dictionary
};

struct pagevec {
    page_entry* items = nullptr;
    std::int32_t count = 0;
    std::int32_t cap = 0;
};

// Heap blocks owned by the document (decoded object streams). Blocks are
// freed only with the document.
struct arena {
    void** ptrs = nullptr;
    std::int32_t count = 0;
    std::int32_t cap = 0;
    std::int64_t bytes = 0;  // the blocks' sizes added up
};

struct document {
    std::uint8_t* data = nullptr;  // exactly len bytes, not NUL-terminated
    std::int64_t len = 0;
    std::int64_t root_num = -1;    // Root from the trailer side, -1 if none
    std::int32_t encrypted = 0;
    objvec objs;
    arena blocks;
    pagevec pages;
    std::int64_t catalog_num = -1;
    std::int64_t max_num = 0;      // highest number in objs, 0 when empty
    std::int32_t has_pages = 0;
    // Set by a loading step that lost an entry or a block to a failed
    // allocation; the load then fails as out of memory, since what is left
    // would read as a different file.
    std::int32_t alloc_failed = 0;
};

// Growth: from the initial capacity (128 entries, 64 pages, 4 blocks), then
// doubling. When growth fails the element is dropped, cap is set back to
// count and false is returned.
bool objvec_push(objvec* v, const obj_entry& e);
bool pagevec_push(pagevec* v, const page_entry& e);
void* arena_alloc(arena* a, std::int64_t size);

// Releases everything the document owns and zeroes every field.
void doc_free(document* doc);

}  // namespace lectern
