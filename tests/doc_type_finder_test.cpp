// type_finder against obj_type on random byte soups where many dictionary
// spans share an end: every answer must be the plain search's, whatever the
// order of the questions and however often one is asked.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc/obj_type.h"
#include "doc_test_helpers.h"
#include "load/accel/type_finder.h"

namespace lectern {
namespace {

std::string random_soup(std::mt19937& rng) {
    static const char* const pieces[] = {"<<", ">>", "<", ">", "(", ")", "\\", "%", "\n", "\r", " ",
                                         "/Type", "/Type", "/Type ", "/Types", "/Page", "/Pages", "/PageX",
                                         "/Type/Page", "/Type /Pages", "/Type/Font", "/", "Type", "x", "<<>>",
                                         "<ab>", "(a)", "(a(b)c)", "/Type(", "<</Type/Catalog>>"};
    const int n = 1 + static_cast<int>(rng() % 120);
    std::string s;
    for (int k = 0; k < n; ++k) s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    return s;
}

// Soups of string delimiters, escapes and long runs of them, so strings
// nest far and close (or not) thousands of bytes away.
std::string random_string_soup(std::mt19937& rng) {
    static const char* const pieces[] = {"<<", ">>", "(", ")", "\\", "\\(", "\\)", "/Type/Page", "/Type/Pages",
                                         "/Type(", "%", "\n", " ", "<</Type/Catalog>>"};
    static const char runs[] = {'(', ')', '\\', ' '};
    const int n = 1 + static_cast<int>(rng() % 60);
    std::string s;
    for (int k = 0; k < n; ++k) {
        if (rng() % 3 == 0) s.append(1 + rng() % 700, runs[rng() % sizeof runs]);
        else s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    }
    return s;
}

// Objects at random starts whose spans end at a few shared ends; every
// answer, asked in random order and repeatedly, must be obj_type's.
void expect_answers_of_search(const std::string& soup, std::mt19937& rng, int round) {
        const auto len = static_cast<std::int64_t>(soup.size());
        std::vector<std::int64_t> ends = {len};
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) ends.push_back(static_cast<std::int64_t>(rng() % (soup.size() + 1)));
        std::vector<obj_entry> items;
        for (int k = 1 + static_cast<int>(rng() % 12); k > 0; --k) {
            obj_entry e;
            e.num = k;
            e.dict_pos = rng() % 8 == 0 ? -1 : static_cast<std::int64_t>(rng() % soup.size());
            const std::int64_t end = ends[rng() % ends.size()];
            if (rng() % 3 == 0) e.stream_pos = end;
            else if (end < len || rng() % 2) e.endobj_pos = end;
            items.push_back(e);
        }
        const document doc = test::view_document(soup, items);
        type_finder finder(doc);
        for (int q = 0; q < 2 * doc.objs.count; ++q) {
            const obj_entry& e = items[rng() % items.size()];
            const int want = obj_type(doc.data, doc.len, e, nullptr, 0);
            ASSERT_EQ(finder.type_of(e), want) << "round " << round << " dict_pos " << e.dict_pos << " stream_pos "
                                               << e.stream_pos << " endobj_pos " << e.endobj_pos << "\n" << soup;
        }
}

TEST(DocTypeFinder, AnswersAsTheSearchOverSharedSpanEnds) {
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        expect_answers_of_search(random_soup(rng), rng, round);
        if (HasFatalFailure()) return;
    }
}

TEST(DocTypeFinder, StringsClosingFarAwayAnswerAsTheSearch) {
    std::mt19937 rng(11);
    for (int round = 0; round < 600; ++round) {
        expect_answers_of_search(random_string_soup(rng), rng, round);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace lectern
