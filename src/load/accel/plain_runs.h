// Where does a run of bytes that a walk passes as one token end, when
// walks enter it at ever earlier points? Runs are remembered once read.
//
// Walks from many starts can enter one long run of such bytes at ever
// earlier points (strings closing one by one in a run of ')'), and each
// would read the rest of the run again. Runs of some length are kept by
// their first byte; a read that reaches a kept run takes its end, so each
// byte of a long run is read once.
// Bound: runs are disjoint, so memory stays below one entry per kMinKept
// bytes.
// Held, through the finders that use it, by the plain-walk comparisons of
// tests/doc_type_finder_test.cpp and tests/doc_stream_keyword_test.cpp.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>

namespace lectern {

template <typename Plain>
class plain_runs {
public:
    plain_runs(const std::uint8_t* data, Plain plain) : data_(data), plain_(plain) {}

    // The first y > x, y <= limit, where data[y] is not plain or y is
    // limit; data[x] must be plain. limit must be the same on every call.
    std::int64_t end_of(std::int64_t x, std::int64_t limit) {
        auto next = kept_.upper_bound(x);
        if (next != kept_.begin()) {
            auto in = std::prev(next);
            if (x < in->second) return in->second;
        }
        const std::int64_t stop = next == kept_.end() ? limit : next->first;
        std::int64_t y = x;
        while (y < stop && plain_(data_[y])) ++y;
        if (y == stop && next != kept_.end()) {
            // Joined a kept run: the two are one run from x.
            const std::int64_t end = next->second;
            kept_.erase(next);
            kept_[x] = end;
            return end;
        }
        if (y - x >= kMinKept) kept_[x] = y;
        return y;
    }

private:
    // Shorter runs cost little to read again.
    static constexpr std::int64_t kMinKept = 32;

    const std::uint8_t* data_;
    Plain plain_;
    std::map<std::int64_t, std::int64_t> kept_;  // first byte -> end
};

}  // namespace lectern
