// Pruning of the raw index. An entry goes when it is a stream no endobj
// follows, or when its header lies inside the data of a stream entry still
// in the index. Removal moves the last entry into the freed slot and that
// slot is examined again; which entries survive cascades depends on that
// order, so it is kept exactly.
//
// A stream's own header lies before its data, so "another stream" needs no
// special case. Coverage is kept in a Fenwick tree over the sorted header
// offsets: each live stream adds 1 over the headers inside [data_pos,
// data_end), and removing a stream takes its 1 away again, so each check
// and removal costs O(log n) instead of a pass over all streams.
#include <algorithm>
#include <vector>

#include "load/steps.h"

namespace lectern {
namespace {

class coverage {
public:
    explicit coverage(std::vector<std::int64_t> sorted_hdrs)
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

bool live_stream(const obj_entry& e) { return e.has_stream && e.data_pos >= 0; }

}  // namespace

void prune_objects(objvec* objs) {
    bool any_stream = false;
    for (std::int32_t i = 0; i < objs->count && !any_stream; ++i) any_stream = objs->items[i].has_stream != 0;
    if (!any_stream) return;  // nothing lies in stream data and no stream lacks endobj
    std::vector<std::int64_t> hdrs;
    hdrs.reserve(static_cast<std::size_t>(objs->count));
    for (std::int32_t i = 0; i < objs->count; ++i) hdrs.push_back(objs->items[i].hdr_pos);
    std::sort(hdrs.begin(), hdrs.end());
    coverage cov(std::move(hdrs));
    for (std::int32_t i = 0; i < objs->count; ++i)
        if (live_stream(objs->items[i])) cov.add_stream(objs->items[i], 1);

    std::int32_t i = 0;
    while (i < objs->count) {
        const obj_entry& e = objs->items[i];
        const bool dead = (e.has_stream && e.endobj_pos == -1) || cov.covered(e.hdr_pos);
        if (!dead) {
            ++i;
            continue;
        }
        if (live_stream(e)) cov.add_stream(e, -1);
        objs->items[i] = objs->items[objs->count - 1];
        --objs->count;
    }
}

}  // namespace lectern
