#include "load/accel/string_closes.h"

#include <algorithm>

namespace lectern {

string_closes::string_closes(const std::uint8_t* data, std::int64_t len) {
    // Opens waiting for their close, each with the depth that closes it;
    // those depths never fall from bottom to top.
    struct waiting {
        std::int64_t target;
        std::size_t open;
    };
    std::vector<waiting> stack;
    std::int64_t depth = 0;
    bool escaped = false;
    for (std::int64_t x = 0; x < len; ++x) {
        const std::uint8_t c = data[x];
        if (c == '(') {
            // An escaped "(" opens a walk too; it leaves the depth alone.
            const std::int64_t d = escaped ? depth : depth + 1;
            stack.push_back({d - 1, opens_.size()});
            opens_.push_back(x);
            closes_.push_back(-1);
            depth = d;
        } else if (c == ')' && !escaped) {
            --depth;
            while (!stack.empty() && stack.back().target == depth) {
                closes_[stack.back().open] = x;
                stack.pop_back();
            }
        }
        escaped = !escaped && c == '\\';
    }
}

std::int64_t string_closes::close_of(std::int64_t p) const {
    auto it = std::lower_bound(opens_.begin(), opens_.end(), p);
    if (it == opens_.end() || *it != p) return -1;
    return closes_[static_cast<std::size_t>(it - opens_.begin())];
}

}  // namespace lectern
