// Stream extents and pruning of the raw index.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc_test_helpers.h"
#include "load/steps.h"

namespace lectern {
namespace {

using test::loaded_doc;

// Two blanks after "hello world" show which way was taken: a /Length of 11 leaves them out, while
// the search for endstream keeps them and drops only the line end before the keyword. A wanted
// value with the blanks therefore means that the /Length was absent or not accepted.
TEST(DocExtents, LengthOrKeywordSearch) {
    // Object 9 holds 11, object 7 is a stream, object 12 sits in an object
    // stream (not expanded when extents are settled).
    const std::string prefix =
        "%x\n9 0 obj 11 endobj\n8 0 obj -3 endobj\n7 0 obj << >>stream\nxx\nendstream endobj\n"
        "20 0 obj << /Type /ObjStm /N 1 /First 5 >>stream\n12 0 11\nendstream endobj\n";
    // In the last row the length reaches over the first endstream: "a", a line feed, the nine
    // letters of the keyword, a blank and "b" make 13 bytes. The blank and line feed that follow
    // are skipped before the real keyword. In the row "9 R", the value is taken as 9 bytes; no
    // keyword follows "hello wor", so the search decides.
    struct row { std::string name, dict, rest, want; } rows[] = {
        {"exact Length", "/Length 11", "hello world  \nendstream", "hello world"},
        {"no Length: LF before keyword", "", "hello world  \nendstream", "hello world  "},
        {"CR LF before keyword", "", "abc\r\nendstream", "abc"},
        {"CR before keyword", "", "abc\rendstream", "abc"},
        {"no line end before keyword", "", "abc endstream", "abc "},
        {"Length past the file", "/Length 99999", "hello world  \nendstream", "hello world  "},
        {"Length not followed by keyword", "/Length 5", "hello world  \nendstream", "hello world  "},
        {"reference", "/Length 9 0 R", "hello world  \nendstream", "hello world"},
        {"9 R is no reference: 9 bytes", "/Length 9 R", "hello world  \nendstream", "hello world  "},
        {"reference to a missing object", "/Length 99 0 R", "hello world  \nendstream", "hello world  "},
        {"reference to a stream", "/Length 7 0 R", "hello world  \nendstream", "hello world  "},
        {"reference to a negative value", "/Length 8 0 R", "hello world  \nendstream", "hello world  "},
        {"reference into an object stream", "/Length 12 0 R", "hello world  \nendstream", "hello world  "},
        {"array", "/Length [0 11]", "hello world  \nendstream", "hello world"},
        {"array without values", "/Length [-1 x] /Length 11", "hello world  \nendstream", "hello world"},
        {"negative Length skipped", "/Length -5", "hello world  \nendstream", "hello world  "},
        {"negative then usable", "/Length -5 /Length 11", "hello world  \nendstream", "hello world"},
        {"name value skipped", "/Length /X /Length 11", "hello world  \nendstream", "hello world"},
        {"longer key is not Length", "/Length1 11", "hello world  \nendstream", "hello world  "},
        {"zero Length", "/Length 0", "endstream", ""},
        {"keyword inside data with Length", "/Length 13", "a\nendstream b \nendstream", "a\nendstream b"},
    };
    for (const row& r : rows) {
        // Each row gets a freshly loaded file, in which only object 1 differs; the prefix supplies
        // the targets of the references.
        loaded_doc d(prefix + "1 0 obj << " + r.dict + " >>stream\n" + r.rest + "\nendobj\n");
        ASSERT_EQ(d.rc, 0) << r.name;
        EXPECT_EQ(d.stream_data(1), r.want) << r.name;
        const obj_entry* e = d.find(1);
        ASSERT_NE(e, nullptr) << r.name;
        // The end of the object must be looked for after the settled data, not from the header.
        EXPECT_GT(e->endobj_pos, e->data_end) << r.name;
    }
}

TEST(DocExtents, DictionariesSharingOneStreamKeyword) {
    // Each "<" body runs on to the one stream keyword, so all five entries
    // share its data; each takes the first decisive Length after its own
    // dictionary's start.
    loaded_doc d("%x\n1 0 obj <\n/Length /X\n2 0 obj <\n/Length -3\n3 0 obj <\n/Length 8\n"
                 "4 0 obj <\n/Length 99\n5 0 obj << >>\nstream\nabcdefgh  \nendstream\nendobj\n");
    ASSERT_EQ(d.rc, 0);
    // From object 1 the name /X and the -3 are passed over until the 8 of object 3 is reached;
    // object 2 gets there the same way. Object 4 meets 99 first, which runs past the file and
    // leads to the keyword search, with both blanks kept. Object 5 has no /Length after its start
    // and ends the same way.
    struct row { std::int64_t num; std::string want; } rows[] = {
        {1, "abcdefgh"}, {2, "abcdefgh"}, {3, "abcdefgh"}, {4, "abcdefgh  "}, {5, "abcdefgh  "},
    };
    for (const row& r : rows) EXPECT_EQ(d.stream_data(r.num), r.want) << "object " << r.num;
}

TEST(DocExtents, StreamsThatLeaveTheIndex) {
    // In the last row, the 20 bytes of data are the whole text of object 5 with the blank and the
    // line feed after it, so its header lies inside the stream of object 1 and it is dropped.
    struct row { std::string name, file; std::vector<std::int64_t> want; } rows[] = {
        // The search starts one byte after the data, so the keyword right at
        // data_pos is not seen; the data runs to the end and no endobj follows.
        {"zero length without Length", "%x\n2 0 obj 1 endobj\n1 0 obj << >>stream\nendstream\nendobj", {2}},
        {"missing endstream", "%x\n2 0 obj 1 endobj\n1 0 obj << >>stream\nabc endobj", {2}},
        {"header inside stream data",
         "%x\n1 0 obj << /Length 20 >>stream\n5 0 obj (x) endobj \nendstream\nendobj\n", {1}},
    };
    for (const row& r : rows) {
        loaded_doc d(r.file);
        std::vector<std::int64_t> got = d.nums();
        // Pruning can change the order of the entries, so they are sorted before the comparison.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, r.want) << r.name;
    }
}

TEST(DocPrune, DataRangeIsHalfOpen) {
    obj_entry s;
    // The stream has an endobj and its header lies outside its own data, so it stays in all four
    // rows, and the count tells only what happened to the other entry.
    s.num = 1, s.hdr_pos = 0, s.has_stream = 1, s.data_pos = 10, s.data_end = 20, s.endobj_pos = 21;
    // The data covers 10 up to, but not including, 20: a header at 10 or 19 goes, one at 9 or 20
    // stays.
    struct row { std::int64_t hdr; bool stays; } rows[] = {{9, true}, {10, false}, {19, false}, {20, true}};
    for (const row& r : rows) {
        obj_entry o;
        o.num = 2, o.hdr_pos = r.hdr, o.endobj_pos = 30;
        objvec v;
        objvec_push(&v, s);
        objvec_push(&v, o);
        prune_objects(&v);
        EXPECT_EQ(v.count, r.stays ? 2 : 1) << "header at " << r.hdr;
        // The vector does not release its items by itself here; each test frees them once it has
        // read the result.
        std::free(v.items);
    }
}

TEST(DocPrune, RemovalMovesLastEntryAndCascades) {
    // Stream 1's data covers stream 2's header; stream 2's data covers 3.
    // Removing 2 (it lies in 1's data) frees 3, and 4 moves into slot 1.
    auto stream = [](std::int64_t num, std::int64_t hdr, std::int64_t from, std::int64_t to) {
        obj_entry e;
        e.num = num, e.hdr_pos = hdr, e.has_stream = 1, e.data_pos = from, e.data_end = to;
        e.endobj_pos = to + 1;
        return e;
    };
    objvec v;
    objvec_push(&v, stream(1, 0, 5, 15));
    objvec_push(&v, stream(2, 10, 12, 40));
    objvec_push(&v, stream(3, 30, 32, 35));
    objvec_push(&v, stream(4, 50, 52, 60));
    // Header 10 of stream 2 lies in 5..15, so slot 1 is emptied and the last entry, 4, moves
    // there. Header 30 of stream 3 was covered only by 12..40 of the removed stream, so it stays
    // when its turn comes. The result is 1, 4, 3; the order is part of what is checked.
    prune_objects(&v);
    ASSERT_EQ(v.count, 3);
    EXPECT_EQ(v.items[0].num, 1);
    EXPECT_EQ(v.items[1].num, 4);
    EXPECT_EQ(v.items[2].num, 3);
    std::free(v.items);
}

// The pruning rule checked entry by entry against every stream entry: the
// order the fast version must reproduce.
void prune_oracle(std::vector<obj_entry>& v) {
    std::size_t i = 0;
    while (i < v.size()) {
        // A stream whose endobj was not found goes whatever its position.
        bool dead = v[i].has_stream && v[i].endobj_pos == -1;
        // Only entries still in the vector count, so a stream removed earlier no longer covers
        // anything. That makes the outcome depend on the order of the visits.
        for (std::size_t j = 0; j < v.size() && !dead; ++j)
            dead = j != i && v[j].has_stream && v[j].data_pos >= 0 && v[j].data_pos <= v[i].hdr_pos &&
                   v[i].hdr_pos < v[j].data_end;
        if (dead) {
            // The last entry fills the gap and i stays where it is, so the moved entry is examined
            // next; moving on would skip it.
            v[i] = v.back();
            v.pop_back();
        } else {
            ++i;
        }
    }
}

// Small random indexes go through both the slow rule above and prune_objects. Headers are packed
// closely enough for streams to cover one another, which brings out chains of removals.
TEST(DocPrune, MatchesEntryByEntryRuleOnRandomIndexes) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        const int n = 1 + static_cast<int>(rng() % 24);
        const std::int64_t span = 8 + static_cast<std::int64_t>(rng() % 120);
        std::vector<std::int64_t> positions(static_cast<std::size_t>(span));
        for (std::int64_t k = 0; k < span; ++k) positions[static_cast<std::size_t>(k)] = k;
        // Shuffling all positions and keeping the first few gives distinct headers in no
        // particular order, so the entries are not sorted by position. With a small span there may
        // be fewer than n of them.
        std::shuffle(positions.begin(), positions.end(), rng);
        positions.resize(static_cast<std::size_t>(std::min<std::int64_t>(n, span)));
        std::vector<obj_entry> entries;
        for (std::int64_t hdr : positions) {
            obj_entry e;
            e.num = static_cast<std::int64_t>(entries.size()) + 1;
            e.hdr_pos = hdr;
            e.endobj_pos = hdr + 1;
            if (rng() % 2) {
                e.has_stream = 1;
                e.data_pos = hdr + 1 + static_cast<std::int64_t>(rng() % 4);
                // The length is 0 to 39, so some streams are empty and cover nothing, while others
                // reach over several later headers.
                e.data_end = e.data_pos + static_cast<std::int64_t>(rng() % 40);
                // About one stream in six has no endobj and must go, which may free entries that
                // it covered.
                e.endobj_pos = rng() % 6 == 0 ? -1 : e.data_end + 1;
            }
            entries.push_back(e);
        }
        std::vector<obj_entry> want = entries;
        prune_oracle(want);
        objvec v;
        for (const obj_entry& e : entries) objvec_push(&v, e);
        prune_objects(&v);
        ASSERT_EQ(v.count, static_cast<std::int32_t>(want.size())) << "round " << round;
        // Slots are compared one by one, so the right set of entries in another order still fails.
        for (std::size_t k = 0; k < want.size(); ++k)
            ASSERT_EQ(v.items[k].num, want[k].num) << "round " << round << " slot " << k;
        std::free(v.items);
    }
}

}  // namespace
}  // namespace lectern
