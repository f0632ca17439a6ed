// The LIST of `text --pages LIST`: page numbers and ranges separated by
// commas, kept in the order given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lectern::cli {

// One item of the list: pages first..last, 1-based. last is 0 for an item
// open to the end ("7-"); it is settled once the page count is known.
struct page_range {
    int first = 1;
    int last = 0;
};

// Reads "3", "2-5", "7-", "-4" and "1,3,8-9". Returns "" when every item is
// well formed, else a one-line description naming the first bad item.
std::string parse_page_list(std::string_view list, std::vector<page_range>& out);

}  // namespace lectern::cli
