#include "page_list.h"

#include <charconv>

namespace lectern::cli {
namespace {

// A page number here is 1 or more in plain decimal: no sign, no spaces, and
// it fits an int. A list is the CLI's own syntax, so it is checked here in
// full.
bool parse_number(std::string_view s, int& n) {
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, n);
    return ec == std::errc() && ptr == end;
}

std::string bad(std::string_view item, const char* why) {
    return "bad page list item '" + std::string(item) + "': " + why;
}

std::string parse_item(std::string_view item, page_range& r) {
    if (item.empty()) return bad(item, "empty");
    const std::size_t dash = item.find('-');
    const std::string_view head = item.substr(0, dash);
    const std::string_view tail =
        dash == std::string_view::npos ? head : item.substr(dash + 1);
    if (dash != std::string_view::npos && head.empty() && tail.empty())
        return bad(item, "a range needs a first or a last page");
    r = page_range{};
    if (!head.empty() && !parse_number(head, r.first))
        return bad(item, "not a page number or range");
    if (!tail.empty() && !parse_number(tail, r.last))
        return bad(item, "not a page number or range");
    if (r.first < 1 || (!tail.empty() && r.last < 1)) return bad(item, "pages start at 1");
    if (!tail.empty() && r.last < r.first) return bad(item, "the range runs backwards");
    return "";
}

}  // namespace

std::string parse_page_list(std::string_view list, std::vector<page_range>& out) {
    out.clear();
    for (;;) {
        const std::size_t comma = list.find(',');
        page_range r;
        const std::string problem = parse_item(list.substr(0, comma), r);
        if (!problem.empty()) return problem;
        out.push_back(r);
        if (comma == std::string_view::npos) return "";
        list.remove_prefix(comma + 1);
    }
}

}  // namespace lectern::cli
