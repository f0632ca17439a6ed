// The object index: find_obj through the sorted order gives what a scan in
// file order gives (the first entry of a number), whether the numbers fit
// the packed sort or not; and the one rule of a dictionary's span.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "doc/dict_span.h"
#include "doc/document.h"
#include "doc/lookup.h"

namespace lectern {
namespace {

// The reference: a plain walk in file order, which stops at the first entry of the number.
const obj_entry* first_of(const objvec& v, std::int64_t num) {
    for (std::int32_t i = 0; i < v.count; ++i)
        if (v.items[i].num == num) return &v.items[i];
    return nullptr;
}

TEST(ObjectIndex, SortedLookupFindsTheFirstEntryOfEachNumber) {
    // Each run adds one number outside the usual 1 to 1500: zero, a negative one, and one that
    // needs more than 32 bits.
    const std::int64_t far_numbers[] = {0, -3, std::int64_t{1} << 40};
    for (std::int64_t far : far_numbers) {
        // The mask keeps the seed in range for a negative number: -3 gives 65533 + 7. Both 0 and
        // 2^40 give seed 7, so those two runs differ only in the odd entry.
        std::mt19937 rng(static_cast<std::uint32_t>(far & 0xFFFF) + 7);
        document doc;
        objvec& v = doc.objs;
        for (int i = 0; i < 3000; ++i) {
            obj_entry e;
            e.num = static_cast<std::int64_t>(rng() % 1500) + 1;  // out of order, with repeats
            // The insertion index serves as the position, so entries with the same number can be
            // told apart.
            e.hdr_pos = i;
            objvec_push(&v, e);
        }
        obj_entry odd;
        odd.num = far;
        odd.hdr_pos = 5000;
        objvec_push(&v, odd);
        // Called after the last push, so the order covers the odd entry too.
        objvec_index(&v);
        ASSERT_NE(v.lookup.order, nullptr);
        for (std::int64_t num : {std::int64_t{0}, std::int64_t{1}, std::int64_t{700}, std::int64_t{1500},
                                 std::int64_t{1501}, far}) {
            const obj_entry* want = first_of(v, num);
            // Compares pointers, so an equal number in a later entry is not enough. For a number
            // that no entry has, both sides must be null.
            EXPECT_EQ(find_obj(v, num), want) << "number " << num << ", far " << far;
        }
        for (std::int64_t num = 1; num <= 1500; ++num) ASSERT_EQ(find_obj(v, num), first_of(v, num)) << num;
        doc_free(&doc);
    }
}

TEST(DictSpan, EndsAtStreamThenEndobjThenTheBytes) {
    // The contents do not matter here: the checks look only at which buffer a span points into and
    // at its offsets.
    static const std::uint8_t file[100] = {};
    static const std::uint8_t own[7] = {};
    auto direct = [](std::int64_t dict, std::int64_t stream, std::int64_t endobj) {
        obj_entry e;
        e.dict_pos = dict;
        e.stream_pos = stream;
        e.endobj_pos = endobj;
        return e;
    };
    obj_entry compressed;
    compressed.in_objstm = 1;
    compressed.bytes = own;
    compressed.bytes_len = 7;
    // Keeps the length of 7, so the null pointer alone must decide that there is no span.
    obj_entry no_bytes = compressed;
    no_bytes.bytes = nullptr;
    struct row {
        const char* what;
        obj_entry e;
        bool has;
        const std::uint8_t* buf;
        std::int64_t start, end;
    };
    // The stream position goes before endobj, and endobj before the file's size. The end is then
    // held between the start and the file's 100 bytes: 140 becomes 100, and 20 with a start of 50
    // gives the empty span from 50 to 50.
    const row rows[] = {
        {"to stream", direct(10, 40, 60), true, file, 10, 40},
        {"to endobj", direct(10, -1, 60), true, file, 10, 60},
        {"to the end of the file", direct(10, -1, -1), true, file, 10, 100},
        {"an end past the file is cut", direct(10, 140, -1), true, file, 10, 100},
        {"an end before the start is the start", direct(50, 20, -1), true, file, 50, 50},
        {"no dictionary", direct(-1, 40, 60), false, nullptr, 0, 0},
        {"a start past the file", direct(101, -1, -1), false, nullptr, 0, 0},
        {"compressed: its own bytes", compressed, true, own, 0, 7},
        {"compressed without bytes", no_bytes, false, nullptr, 0, 0},
    };
    for (const row& r : rows) {
        dict_span s;
        ASSERT_EQ(dict_span_of(file, 100, r.e, &s), r.has) << r.what;
        // When there is no span, the test asks nothing about what s holds.
        if (!r.has) continue;
        EXPECT_EQ(s.buf, r.buf) << r.what;
        EXPECT_EQ(s.start, r.start) << r.what;
        EXPECT_EQ(s.end, r.end) << r.what;
    }
}

}  // namespace
}  // namespace lectern
