// The one-pass table of string closes against a walk from each "(".
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "load/accel/string_closes.h"

namespace lectern {
namespace {

// The close of the string opened at p, read from p on; -1 if none.
std::int64_t walk_close(const std::string& s, std::int64_t p) {
    // p must hold a "(", so depth is 1 after the first byte, and the close is the ")" that brings
    // it back to 0.
    std::int64_t depth = 0;
    for (std::int64_t i = p; i < static_cast<std::int64_t>(s.size()); ++i) {
        const char c = s[static_cast<std::size_t>(i)];
        // The byte after a backslash never counts: in "(\)x)" the ")" at 2 is skipped and the one
        // at 4 closes. A backslash at the very end only ends the loop.
        if (c == '\\') ++i;
        else if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) return i;
    }
    return -1;
}

TEST(DocStringCloses, EveryOpenClosesWhereItsWalkDoes) {
    std::mt19937 rng(5);
    static const char* const pieces[] = {"(", ")", "\\", "\\(", "\\)", "\\\\", "x", "((", "))"};
    static const char runs[] = {'(', ')', '\\'};
    for (int round = 0; round < 500; ++round) {
        std::string s;
        const int n = 1 + static_cast<int>(rng() % 80);
        for (int k = 0; k < n; ++k) {
            if (rng() % 4 == 0) s.append(1 + rng() % 40, runs[rng() % sizeof runs]);
            else s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        }
        const string_closes closes(reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<std::int64_t>(s.size()));
        // A "(" with a backslash before it is asked as well. The walk starts on the "(" and cannot
        // see that escape, so the table must treat it as an open too.
        for (std::int64_t p = 0; p < static_cast<std::int64_t>(s.size()); ++p)
            if (s[static_cast<std::size_t>(p)] == '(')
                ASSERT_EQ(closes.close_of(p), walk_close(s, p)) << "round " << round << " at " << p << "\n" << s;
    }
}

}  // namespace
}  // namespace lectern
