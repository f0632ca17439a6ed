// One-pass hit indexes against the searches they stand for.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "load/accel/hit_answers.h"
#include "load/accel/hits.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Points into the string's own storage, so the result holds only while that string lives and is
// not changed. The tests pass named strings for this reason.
const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Joins random pieces until the text has at least n bytes, so it may run up to 7 bytes over. Near
// misses come both from whole pieces such as "/Lengthx" and from seams, where "/N" followed by "5"
// makes a longer name.
std::string random_text(std::mt19937& rng, std::size_t n) {
    static const char* pieces[] = {"/Length", "/Lengthx", "/Length_", "/N", "/Ns", "/N+", "stream", "endobj",
                                   "xstream", "/", " ", "\n", "5", "a", "-"};
    std::string s;
    while (s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return s;
}

TEST(DocFileHits, AnswerSearchesEndingAtKeywords) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        // At least 40 bytes, so the text is not empty and rng() % s.size() below is defined.
        const std::string s = random_text(rng, 40 + rng() % 400);
        const auto len = static_cast<std::int64_t>(s.size());
        const keyword_positions streams = collect_keyword(bytes(s), len, "stream");
        keyword_positions endobjs = collect_keyword(bytes(s), len, "endobj");
        for (const char* name : {"Length", "N"}) {
            const name_positions hits = collect_name(bytes(s), len, name);
            for (int k = 0; k < 40; ++k) {
                // Starts come in no order and may fall inside a word, so next_from has to be right
                // even when a start lies before the previous one.
                const std::int64_t start = static_cast<std::int64_t>(rng() % s.size());
                ASSERT_EQ(streams.first_from(start), find_kw(bytes(s), len, start, "stream"));
                ASSERT_EQ(endobjs.next_from(start), find_kw(bytes(s), len, start, "endobj"));
                // A range ends where a "stream" or "endobj" starts, or at the end of the text when
                // neither follows. The two searches are not compared for ends at other places.
                std::int64_t end = (k % 3 == 0) ? streams.first_from(start) : endobjs.first_from(start);
                if (end < 0) end = len;
                ASSERT_EQ(hits.first_in(start, end), find_name(bytes(s), len, start, end, name))
                    << "round " << round << " " << name << " [" << start << ", " << end << ")";
            }
        }
    }
}

// The one pass for all the loader's names gives each name's own pass.
TEST(DocFileHits, AllNamesInOnePassMatchOnePassEach) {
    // The slash pieces put names back to back, as in "/Type/Catalog/Kids[1 0 R]", where the slash
    // of one name ends the name before it.
    static const char* pieces[] = {"/Length", "/Lengthx", "/N", "/Ns", "/N+", "/ObjStm", "/ObjStm2", "/FlateDecode",
                                   "/FlateDecodeX", "/First", "/Kids", "/Kid", "/Catalog", "//", "/", " ", "\n",
                                   "5", "a", "-", "_", "<<", "/Type/Catalog/Kids[1 0 R]"};
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round) {
        std::string s;
        // n may be 0, which gives an empty text and should give empty lists.
        const std::size_t n = rng() % 300;
        while (s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        const auto len = static_cast<std::int64_t>(s.size());
        const file_names all = collect_names(bytes(s), len);
        // Pairs each name with the list that the single pass filled for it. The pointers lead into
        // all, which lives as long as the round. A name added to the single pass is tested only
        // once it has a row here.
        const std::pair<const char*, const name_positions*> each[] = {
            {"Length", &all.length}, {"ObjStm", &all.objstm}, {"FlateDecode", &all.flate}, {"N", &all.n},
            {"First", &all.first},   {"Kids", &all.kids},     {"Catalog", &all.catalog}};
        for (const auto& [name, hits] : each) {
            const name_positions own = collect_name(bytes(s), len, name);
            ASSERT_EQ(hits->at, own.at) << name << " in \"" << s << '"';
            ASSERT_EQ(hits->name_len, own.name_len) << name;
        }
    }
}

// The one pass for "obj" and "endobj" finds what a pass per keyword finds,
// at the file's edges too, among near misses and j's of other words.
TEST(DocFileHits, ObjectKeywordsInOnePassMatchOnePassEach) {
    // Keywords also arise across seams: "ob" then "j" gives "obj", and "end" then "obj" gives
    // "endobj".
    static const char* pieces[] = {"obj",  "endobj", "xobj", "objx", "endobjx", "eendobj", "bj", "j",
                                   "dobj", "end",    " ",    "\n",   "1 0 ",    "<<>>",    "ob", "(j)"};
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        // Texts are kept short so that keywords often touch the first or last byte; 0 gives an
        // empty text.
        const std::size_t n = rng() % 60;
        while (s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        const auto len = static_cast<std::int64_t>(s.size());
        const object_keywords got = collect_object_keywords(bytes(s), len);
        ASSERT_EQ(got.obj.at, collect_keyword(bytes(s), len, "obj").at) << "[" << s << "]";
        ASSERT_EQ(got.endobj.at, collect_keyword(bytes(s), len, "endobj").at) << "[" << s << "]";
    }
}

TEST(DocFileHits, RemembersAnswersPerEnd) {
    // Hits at 0, 10, 20: the first says "next", the others decide.
    name_positions hits;
    hits.at = {0, 10, 20};
    hits.name_len = 1;
    int evaluations = 0;
    // Counts its calls, so the test can tell a remembered answer from a new walk. The first walk
    // asks at 0, gets -2 for "next", then asks at 10 and stops: two calls.
    auto eval = [&](std::int64_t at) {
        ++evaluations;
        return at == 0 ? -2 : at;
    };
    hit_answers answers;
    EXPECT_EQ(answers.first(hits, 0, 100, -1, -2, eval), 10);
    EXPECT_EQ(answers.first(hits, 0, 100, -1, -2, eval), 10);
    EXPECT_EQ(evaluations, 2);  // the second walk was remembered
    // Another end is another question: the answer 10 still lies before 15, but for the end 5 below
    // only the hit at 0 is in range, and it does not decide.
    EXPECT_EQ(answers.first(hits, 0, 15, -1, -2, eval), 10);
    EXPECT_EQ(answers.first(hits, 0, 5, -1, -2, eval), -1);  // no decisive hit before the end
    // The end is 100 again, but the start is past the hit at 10, so the answer remembered for
    // start 0 must not be given here.
    EXPECT_EQ(answers.first(hits, 11, 100, -1, -2, eval), 20);
}

}  // namespace
}  // namespace lectern
