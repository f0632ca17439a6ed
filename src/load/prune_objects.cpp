// Pruning of the raw index. An entry goes when it is a stream no endobj
// follows, or when its header lies inside the data of a stream entry still
// in the index. Removal moves the last entry into the freed slot and that
// slot is examined again; which entries survive cascades depends on that
// order, so it is kept exactly.
//
// A stream's own header lies before its data, so "another stream" needs no
// special case. Which headers lie in live stream data is kept by a
// coverage tree, so each check and removal costs O(log n) instead of a pass
// over all streams.
#include <algorithm>
#include <vector>

#include "load/accel/stream_coverage.h"
#include "load/steps.h"

namespace lectern {
namespace {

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
    stream_coverage cov(std::move(hdrs));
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
