// Which direct objects' dictionary spans end at the same byte? Spans that
// share an end can be answered from one walk over the bytes from the first
// of them to that end, built when first asked for.
//
// Bound: one group per distinct span end, one pass over the index to make
// them.
// Held, through the finders that use it, by the plain-scan comparisons of
// tests/doc_kids_finder_test.cpp and tests/doc_type_finder_test.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "doc/dict_span.h"
#include "doc/document.h"

namespace lectern {

template <typename Walk>
struct span_group {
    std::int64_t first_start = 0;  // the smallest dict_pos with this end
    std::int64_t count = 0;
    std::unique_ptr<Walk> walk;
};

template <typename Walk>
using span_groups = std::unordered_map<std::int64_t, span_group<Walk>>;

// Where a direct object's dictionary span ends (dict_span_of), or -1 when it
// has none.
inline std::int64_t direct_span_end(const document& doc, const obj_entry& e) {
    dict_span s;
    return dict_span_of(doc.data, doc.len, e, &s) ? s.end : -1;
}

template <typename Walk>
span_groups<Walk> group_spans_by_end(const document& doc) {
    span_groups<Walk> groups;
    for (std::int32_t i = 0; i < doc.objs.count; ++i) {
        const obj_entry& e = doc.objs.items[i];
        if (e.in_objstm) continue;
        const std::int64_t end = direct_span_end(doc, e);
        if (e.dict_pos >= end) continue;
        span_group<Walk>& g = groups[end];
        if (g.count == 0 || e.dict_pos < g.first_start) g.first_start = e.dict_pos;
        ++g.count;
    }
    return groups;
}

}  // namespace lectern
