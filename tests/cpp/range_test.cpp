// doc.pages() as a range: range-for, iterator arithmetic, and (with g++;
// clang++ 14 cannot build the adaptors over libstdc++ 12) the algorithms
// and views of <ranges>.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ranges>
#include <string>
#include <vector>

#include "lectern.hpp"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

using lectern::page_range;

// Checked by the compiler alone: if the iterator loses an operator or a nested type that the
// concept asks for, this file no longer builds.
static_assert(std::random_access_iterator<page_range::iterator>);
static_assert(std::same_as<std::iter_value_t<page_range::iterator>, std::string>);
static_assert(std::ranges::random_access_range<page_range> && std::ranges::sized_range<page_range>);
// A borrowed range lets its iterators outlive the range object, which find_if on the temporary
// doc.pages() below needs: otherwise it would return std::ranges::dangling, which has no
// page_number().
static_assert(std::ranges::view<page_range> && std::ranges::borrowed_range<page_range>);

// For n = 3 this is "page 3 of five". The number is the only digit and sits at index 5, which the
// searches and p[5] below rely on.
std::string page_text(int n) { return "page " + std::to_string(n) + " of five"; }

// Five pages, each telling its number.
const lectern::document& five_pages() {
    // Built on the first call and then shared, so the file is written once however many tests ask
    // for it.
    static const lectern::document doc = [] {
        std::vector<std::string> pages;
        for (int n = 1; n <= 5; ++n) pages.push_back("BT /F1 12 Tf 72 700 Td (" + page_text(n) + ") Tj ET");
        return lectern::document{lectern::test::pdf_builder::simple_pages(pages).write(lectern::test::temp_dir() /
                                                                                       "cpp-five.pdf")};
    }();
    return doc;
}

TEST(CppRange, IteratorsStandForPages) {
    const page_range pages = five_pages().pages();
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_FALSE(pages.empty());
    EXPECT_EQ(pages.end() - pages.begin(), 5);
    std::vector<std::string> seen;
    for (const std::string& page : pages) seen.push_back(page);
    ASSERT_EQ(seen.size(), 5u);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(seen[n - 1], page_text(n));

    // Offsets count from 0 and pages from 1, so begin() + 3 is page 4. The order of the checks
    // matters: it[-2] is taken from page 4, then --it moves to page 3, from where 2 + it is page
    // 5.
    auto it = pages.begin() + 3;
    EXPECT_EQ(it.page_number(), 4);
    EXPECT_EQ(*it, page_text(4));
    EXPECT_EQ(it[-2], page_text(2));
    EXPECT_EQ(*--it, page_text(3));
    EXPECT_EQ(*(2 + it), page_text(5));
    EXPECT_TRUE(pages.begin() < it && it < pages.end());
    EXPECT_EQ(std::prev(pages.end()).page_number(), 5);
}

#if !defined(__clang__) || __clang_major__ >= 16
TEST(CppRange, WorksWithRangesAlgorithmsAndViews) {
    const lectern::document& doc = five_pages();
    EXPECT_EQ(std::ranges::distance(doc.pages()), 5);
    const auto found = std::ranges::find_if(doc.pages(), [](const std::string& p) { return p.find('3') != p.npos; });
    EXPECT_EQ(found.page_number(), 3);

    std::vector<std::string> middle;
    // Dropping page 1 and taking three leaves pages 2 to 4; page 5 is cut off by take.
    std::ranges::copy(doc.pages() | std::views::drop(1) | std::views::take(3), std::back_inserter(middle));
    EXPECT_EQ(middle, (std::vector<std::string>{page_text(2), page_text(3), page_text(4)}));

    std::vector<char> digits_backwards;
    // The lambda returns a char by value, so nothing refers to a page's string after it is gone.
    for (char d : doc.pages() | std::views::reverse | std::views::transform([](const std::string& p) { return p[5]; }))
        digits_backwards.push_back(d);
    EXPECT_EQ(digits_backwards, (std::vector<char>{'5', '4', '3', '2', '1'}));
}
#endif

}  // namespace
