#include <gtest/gtest.h>

#include <string_view>

#include "syntax/scan.h"

namespace lectern {
namespace {

const std::uint8_t* bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
std::int64_t size(std::string_view s) { return static_cast<std::int64_t>(s.size()); }

TEST(FindKw, WholeWordsOnly) {
    EXPECT_EQ(find_kw(bytes("12 0 obj"), 8, 0, "obj"), 5);
    EXPECT_EQ(find_kw(bytes("endobj"), 6, 0, "obj"), -1);
    EXPECT_EQ(find_kw(bytes("obj"), 3, 0, "obj"), 0);
}

}  // namespace
}  // namespace lectern
