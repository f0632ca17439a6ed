// Which is the first hit of a name in [start, end) that decides a
// question (a Length, an N or a First with a usable value)? The plain way
// evaluates every hit from start on, for every dictionary; this keeps each
// walked hit's answer per end.
//
// Bound: a hit is evaluated once per end it is walked for, and kept with
// that end only when the walk passed more than one hit.
// Held against evaluating every hit by DocFileHits.RemembersAnswersPerEnd
// (tests/doc_file_hits_test.cpp) and against the plain loader by
// tests/doc_reference_load_test.cpp.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "load/accel/hits.h"

namespace lectern {

// The first decisive answer among a name's hits in [start, end): eval(at)
// gives an answer, or `next` to look at the following hit; `none` when no
// hit decides. Many dictionaries can share one end (headers whose
// dictionaries run into the same stream keyword) and would read the same
// hits again; a hit's answer depends only on it and on the end, so the
// answer from each hit on is kept per end.
class hit_answers {
public:
    template <typename Eval>
    std::int64_t first(const name_positions& hits, std::int64_t start, std::int64_t end,
                       std::int64_t none, std::int64_t next, Eval eval) {
        auto found = from_.find(end);
        const auto* known = found == from_.end() ? nullptr : &found->second;
        const std::size_t k0 = hits.first_index(start);
        std::size_t k = k0;
        std::int64_t answer = none;
        for (; hits.hit_before(k, end) >= 0; ++k) {
            if (known) {
                if (auto it = known->find(k); it != known->end()) {
                    answer = it->second;
                    break;
                }
            }
            const std::int64_t r = eval(hits.at[k]);
            if (r != next) {
                answer = r;
                break;
            }
        }
        // A walk decided at its first hit is cheap to repeat; only longer
        // walks are remembered.
        const std::size_t last = hits.hit_before(k, end) >= 0 ? k + 1 : k;
        if (last > k0 + 1) {
            auto& store = from_[end];
            for (std::size_t v = k0; v < last; ++v) store[v] = answer;
        }
        return answer;
    }

private:
    std::unordered_map<std::int64_t, std::unordered_map<std::size_t, std::int64_t>> from_;
};

}  // namespace lectern
