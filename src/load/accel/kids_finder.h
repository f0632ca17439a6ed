// Which references does a page-tree node's Kids array hold? Collected for
// every node without reading the same bytes again for each node.
//
// Direct nodes' dictionary spans can overlap without limit: a Kids array
// that never closes runs on over the dictionaries of deeper nodes (skipped
// as nested dictionaries) to one far endobj, and each node's scan would
// read the rest of the file. The scan and the nested-dictionary skip both
// move from position to position by rules that depend only on the position
// and the span's end, so scans of spans sharing an end go the same way once
// they meet: each position is read once, and later scans look up what lies
// ahead of it.
// Bound: each byte of a shared span is read once per span end.
// Held against the plain scan by DocKidsFinder.CollectsAsThePlainScanOverSharedSpanEnds
// (tests/doc_kids_finder_test.cpp) and against the plain loader by
// tests/doc_reference_load_test.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "doc/document.h"
#include "load/accel/span_groups.h"

namespace lectern {

class kids_finder {
public:
    explicit kids_finder(const document& doc);
    ~kids_finder();
    kids_finder(const kids_finder&) = delete;
    kids_finder& operator=(const kids_finder&) = delete;

    // Collects into kids the references of a Kids array whose content
    // starts at i in buf[..end), stopping at a "]", at end or after max_kids
    // references. compressed tells that buf is an object's own bytes (such
    // spans are never shared) rather than the file.
    void collect(const std::uint8_t* buf, std::int64_t i, std::int64_t end, bool compressed,
                 std::int64_t max_kids, std::vector<std::int64_t>* kids);

private:
    struct paths;
    const document& doc_;
    span_groups<paths> by_end_;
};

}  // namespace lectern
