// Whether a header lies inside the data of a live stream: the question
// prune_objects asks of every entry, answered in O(log n) per check and per
// removal instead of a pass over all streams (O(n) memory for n headers).
// Coverage is a Fenwick tree over the sorted header offsets: each live
// stream adds 1 over the headers inside [data_pos, data_end), and removing
// a stream takes its 1 away again. The plain answer, a scan of every stream,
// is the reference loader's prune() in tests/doc_reference_load_test.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "doc/document.h"

namespace lectern {

class stream_coverage {
public:
    explicit stream_coverage(std::vector<std::int64_t> sorted_hdrs)
        : hdrs_(std::move(sorted_hdrs)), tree_(hdrs_.size() + 1, 0) {}

    void add_stream(const obj_entry& e, int delta) {
        const std::size_t lo = lower(e.data_pos);
        const std::size_t hi = lower(e.data_end);
        if (lo >= hi) return;
        add(lo, delta);
        add(hi, -delta);
    }

    bool covered(std::int64_t hdr) const {
        std::int64_t sum = 0;
        for (std::size_t i = lower(hdr) + 1; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum > 0;
    }

private:
    std::size_t lower(std::int64_t pos) const {
        return static_cast<std::size_t>(std::lower_bound(hdrs_.begin(), hdrs_.end(), pos) - hdrs_.begin());
    }
    void add(std::size_t at, int delta) {
        for (std::size_t i = at + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }

    std::vector<std::int64_t> hdrs_;
    std::vector<std::int64_t> tree_;
};

}  // namespace lectern
