// Is an object a Page, a Pages node or neither (obj_type)? Answered for
// every object of one file without reading the same bytes again for each.
//
// Direct objects' dictionary spans can overlap without limit (many
// dictionaries before one far endobj), and each type search walks its span
// to the first qualifying top-level /Type. For a fixed span end the walk is
// a chain of tokens whose successors depend only on their positions, not on
// the nesting depth; only whether a /Type counts depends on the depth. So
// the spans sharing an end are answered from one recorded chain: its
// dictionary openings and closings and its /Type names, with the depth
// before each. A walk that lands on the chain finds its first qualifying
// /Type by lookup instead of by walking.
// Bound: each byte of a shared span is read once per span end; the chain
// holds one entry per dictionary bracket and /Type name on it.
// Held against obj_type by tests/doc_type_finder_test.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "doc/document.h"
#include "load/accel/span_groups.h"
#include "load/accel/string_closes.h"

namespace lectern {

class type_finder {
public:
    explicit type_finder(const document& doc);
    ~type_finder();
    type_finder(const type_finder&) = delete;
    type_finder& operator=(const type_finder&) = delete;

    // The same answer as obj_type for entry e of the document.
    int type_of(const obj_entry& e);

private:
    struct chain;
    const document& doc_;
    span_groups<chain> by_end_;
    // Built when a string walked from outside a chain proves long.
    std::unique_ptr<string_closes> strings_;
};

}  // namespace lectern
