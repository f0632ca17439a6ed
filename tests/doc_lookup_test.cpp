// The object index: find_obj through the sorted order gives what a scan in
// file order gives (the first entry of a number), whether the numbers fit
// the packed sort or not.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "doc/document.h"
#include "doc/lookup.h"

namespace lectern {
namespace {

const obj_entry* first_of(const objvec& v, std::int64_t num) {
    for (std::int32_t i = 0; i < v.count; ++i)
        if (v.items[i].num == num) return &v.items[i];
    return nullptr;
}

TEST(ObjectIndex, SortedLookupFindsTheFirstEntryOfEachNumber) {
    const std::int64_t far_numbers[] = {0, -3, std::int64_t{1} << 40};
    for (std::int64_t far : far_numbers) {
        std::mt19937 rng(static_cast<std::uint32_t>(far & 0xFFFF) + 7);
        document doc;
        objvec& v = doc.objs;
        for (int i = 0; i < 3000; ++i) {
            obj_entry e;
            e.num = static_cast<std::int64_t>(rng() % 1500) + 1;  // out of order, with repeats
            e.hdr_pos = i;
            objvec_push(&v, e);
        }
        obj_entry odd;
        odd.num = far;
        odd.hdr_pos = 5000;
        objvec_push(&v, odd);
        objvec_index(&v);
        ASSERT_NE(v.lookup.order, nullptr);
        for (std::int64_t num : {std::int64_t{0}, std::int64_t{1}, std::int64_t{700}, std::int64_t{1500},
                                 std::int64_t{1501}, far}) {
            const obj_entry* want = first_of(v, num);
            EXPECT_EQ(find_obj(v, num), want) << "number " << num << ", far " << far;
        }
        for (std::int64_t num = 1; num <= 1500; ++num) ASSERT_EQ(find_obj(v, num), first_of(v, num)) << num;
        doc_free(&doc);
    }
}

}  // namespace
}  // namespace lectern
