// What does an ancestor of a page give the resource walk (its Resources and
// its Parent)? Kept for the pages of one run. The pages of a flat tree
// share one parent whose dictionary lists every one of them, so reading it
// again for each page would make a run quadratic in the page count.
// Bound: one answer per ancestor read in the run, found through a
// slot_index.
// Held against each page read alone by
// PageDriver.PagesOfARunShareWhatTheirAncestorsGive (tests/extract_test.cpp).
#pragma once

#include <cstdint>

#include "doc/dict_span.h"
#include "page/accel/slot_index.h"
#include "page/page_ctx.h"

namespace lectern {

struct node_answer {
    std::int32_t entry = -1;  // position of the node's obj_entry in the index
    bool has_res = false;
    dict_span res;            // the node's resource dictionary, when has_res
    std::int64_t parent = -1;  // its Parent, -1 for none
};

// The answers kept so far, found by entry.
struct node_answers {
    node_answer* items = nullptr;  // std::malloc block; owned
    std::int32_t count = 0;
    std::int32_t cap = 0;
    slot_index by_entry;
};

// The answer kept for entry, or null.
const node_answer* node_answers_find(const node_answers* t, std::int32_t entry);

// Keeps a copy of a; when memory runs out it is not kept, and the node is
// read again next time, with the same answer.
void node_answers_keep(node_answers* t, const node_answer& a);

void node_answers_free(node_answers* t);

}  // namespace lectern
