// kids_finder against a plain Kids scan on random byte soups where many
// dictionary spans share an end: the references must be the plain scan's,
// whatever the order of the scans and the cap.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc_test_helpers.h"
#include "load/accel/kids_finder.h"

namespace lectern {
namespace {

// These three classes belong to the test, so the plain scan does not lean on the code it checks.
bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool word(std::uint8_t c) { return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The six white-space bytes of PDF; the vertical tab (11) is not among them.
bool space(std::uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// The scan as the rules give it, byte by byte.
std::vector<std::int64_t> plain_kids(const std::string& s, std::int64_t i, std::int64_t end, std::int64_t cap) {
    auto b = [&](std::int64_t k) { return static_cast<std::uint8_t>(s[static_cast<std::size_t>(k)]); };
    std::vector<std::int64_t> out;
    // Stops at the first ']' outside a skipped dictionary, at end, or once cap references are
    // found.
    while (i < end && b(i) != ']' && static_cast<std::int64_t>(out.size()) < cap) {
        // A nested dictionary is skipped whole, so the 6 in "<< 6 0 R >>" is no kid of the outer
        // array.
        if (b(i) == '<' && i + 1 < end && b(i + 1) == '<') {
            int depth = 0;
            std::int64_t j = i;
            // Set before the walk, so a dictionary that does not close before end finishes the
            // scan. Only a balanced ">>" moves i back.
            i = end;
            while (j < end) {
                if (j + 1 < end && b(j) == '<' && b(j + 1) == '<') {
                    ++depth;
                    j += 2;
                } else if (j + 1 < end && b(j) == '>' && b(j + 1) == '>') {
                    j += 2;
                    // The walk begins on a "<<", so depth is at least 1 when the first ">>" is
                    // met.
                    if (--depth == 0) {
                        // j already stands after the ">>", so the byte there is passed over
                        // unread. i may become end + 1, which the test i < end in the outer loop
                        // allows for.
                        i = j + 1;
                        break;
                    }
                } else {
                    ++j;
                }
            }
            continue;
        }
        if (!word(b(i))) {
            ++i;
            continue;
        }
        // With no digits v stays 0 and j stays at i, so an "R" standing alone counts as a
        // reference to 0.
        std::int64_t v = 0, j = i;
        while (j < end && digit(b(j))) v = v * 10 + (b(j++) - '0');
        std::int64_t g = j;
        while (g < end && space(b(g))) ++g;
        if (g < end && b(g) == '-') ++g;
        // j moves past the generation only when digits are there. "3 R" therefore gives 3 without
        // one, and "4 -1 R" gives 4.
        if (g < end && digit(b(g))) {
            while (g < end && digit(b(g))) ++g;
            j = g;
        }
        while (j < end && space(b(j))) ++j;
        // The R must end its word, so "5 0 Rx" is no reference.
        if (j < end && b(j) == 'R' && (j + 1 == end || !word(b(j + 1)))) {
            out.push_back(v);
            i = j + 1;
        } else {
            // One byte on, not one token: after a failure at "12" the scan tries again from "2".
            ++i;
        }
    }
    return out;
}

std::string random_soup(std::mt19937& rng) {
    static const char* const pieces[] = {"<<", ">>", "<", ">", "]", "[", " ", "\n", "1 0 R ", "2 0 R", "3 R ",
                                         "4 -1 R", "5 0 Rx", "x 0 R ", "<< 6 0 R >>", "<</Kids[7 0 R",
                                         "R", "0", "12", " 0 ", "obj"};
    // At least one piece, so the soup is not empty and the remainders by its size are defined.
    const int n = 1 + static_cast<int>(rng() % 100);
    std::string s;
    for (int k = 0; k < n; ++k) s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    return s;
}

TEST(DocKidsFinder, CollectsAsThePlainScanOverSharedSpanEnds) {
    std::mt19937 rng(11);
    for (int round = 0; round < 4000; ++round) {
        const std::string soup = random_soup(rng);
        const auto len = static_cast<std::int64_t>(soup.size());
        // Half of the rounds end inside the soup, perhaps in the middle of a token or at 0. A
        // query may then start at or after end and should collect nothing.
        const std::int64_t end = rng() % 2 ? len : static_cast<std::int64_t>(rng() % (soup.size() + 1));
        std::vector<obj_entry> items;
        for (int k = 2 + static_cast<int>(rng() % 6); k > 0; --k) {
            obj_entry e;
            e.num = k;
            e.dict_pos = static_cast<std::int64_t>(rng() % soup.size());
            // From 2 to 7 entries with random starts share this one end.
            e.endobj_pos = end;
            items.push_back(e);
        }
        const document doc = test::view_document(soup, items);
        // One finder serves all twelve queries of a round, so what it keeps from one scan must not
        // change a later one with another start or cap.
        kids_finder finder(doc);
        for (int q = 0; q < 12; ++q) {
            const std::int64_t i = static_cast<std::int64_t>(rng() % soup.size());
            // About a quarter of the queries stop after 1 to 3 references; the others have no
            // practical limit.
            const std::int64_t cap = rng() % 4 ? INT64_MAX : 1 + static_cast<std::int64_t>(rng() % 3);
            std::vector<std::int64_t> got;
            finder.collect(doc.data, i, end, false, cap, &got);
            ASSERT_EQ(got, plain_kids(soup, i, end, cap))
                << "round " << round << " from " << i << " to " << end << " cap " << cap << "\n" << soup;
        }
    }
}

}  // namespace
}  // namespace lectern
