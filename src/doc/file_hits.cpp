#include <algorithm>
#include <cstring>

#include "doc/file_hits.h"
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

std::int64_t keyword_positions::next_from(std::int64_t start) {
    if (cursor_ > 0 && (cursor_ > at.size() || at[cursor_ - 1] >= start)) cursor_ = 0;
    if (cursor_ == 0) {
        cursor_ = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), start) - at.begin());
    } else {
        while (cursor_ < at.size() && at[cursor_] < start) ++cursor_;
    }
    return cursor_ < at.size() ? at[cursor_] : -1;
}

name_positions collect_name(const std::uint8_t* data, std::int64_t len, const char* name) {
    name_positions out;
    out.name_len = static_cast<std::int64_t>(std::strlen(name));
    for (std::int64_t p = find_name(data, len, 0, len, name); p >= 0; p = find_name(data, len, p + 1, len, name))
        out.at.push_back(p);
    return out;
}

std::size_t name_positions::first_index(std::int64_t start) const {
    return static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), start < 0 ? 0 : start) - at.begin());
}

std::int64_t name_positions::hit_before(std::size_t i, std::int64_t end) const {
    if (i >= at.size() || at[i] + 1 + name_len > end) return -1;
    return at[i];
}

}  // namespace lectern
