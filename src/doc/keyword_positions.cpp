// Whole-word keyword hits do not depend on where a search starts (the byte
// before a hit is examined even at the start), so one pass over the file
// answers every later find_kw for that keyword by binary search.
#include <algorithm>

#include "doc/load_steps.h"
#include "syntax/scan.h"

namespace lectern {

keyword_positions collect_keyword(const std::uint8_t* data, std::int64_t len, const char* kw) {
    keyword_positions out;
    for (std::int64_t p = find_kw(data, len, 0, kw); p >= 0; p = find_kw(data, len, p + 1, kw))
        out.at.push_back(p);
    return out;
}

std::int64_t keyword_positions::first_from(std::int64_t start) const {
    auto it = std::lower_bound(at.begin(), at.end(), start < 0 ? 0 : start);
    return it == at.end() ? -1 : *it;
}

}  // namespace lectern
