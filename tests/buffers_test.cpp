/*
 * Checks the two growing byte buffers, strbuf and decbuf, at the sizes where their capacity
 * changes and when growth fails. Both start at 1 MiB, double until the contents and a closing NUL
 * fit, and leave that NUL out of len. They part on failure: strbuf drops its contents and raises a
 * failure count, while decbuf returns -1 and keeps what it had. Each test frees the buffer it
 * fills.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "syntax/buffers.h"

namespace lectern {
namespace {

constexpr std::uint64_t MiB = 1048576;

TEST(StrBuf, FirstAppendTakesOneMiBEvenForNothing) {
    strbuf b;
    // An append of no bytes still allocates, so data can be read as an empty C string afterwards.
    buf_bytes(&b, "", 0);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.len, 0u);
    EXPECT_EQ(b.cap, MiB);
    EXPECT_EQ(b.data[0], '\0');
    strbuf_free(&b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.cap, 0u);
}

TEST(StrBuf, GrowsByDoublingAndKeepsContents) {
    strbuf b;
    std::string want;
    const std::string chunk(100000, 'q');
    // Each round adds 100,001 bytes, passing 1 MiB in the 11th and 2 MiB in the 21st, so the
    // contents have to survive two growths. The changing letter marks each round, so a lost or
    // misplaced chunk shows in the comparison.
    for (int i = 0; i < 30; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        buf_bytes(&b, &c, 1);
        buf_bytes(&b, chunk.data(), chunk.size());
        want += c;
        want += chunk;
    }
    ASSERT_EQ(b.len, want.size());
    EXPECT_EQ(std::memcmp(b.data, want.data(), want.size()), 0);
    EXPECT_EQ(b.data[b.len], '\0');
    EXPECT_EQ(b.cap, 4 * MiB);  // 3,000,030 bytes and a NUL
    strbuf_free(&b);
}

// The failure is counted, so that a text that lost bytes and filled again
// is told from a whole one; appends that succeed are not.
TEST(StrBuf, FailedGrowthEmptiesTheBuffer) {
    strbuf b;
    // Compared with a starting value, not zero, since the count may already have been raised in
    // this process.
    const std::uint64_t failures = strbuf_failures();
    buf_bytes(&b, "abc", 3);
    EXPECT_EQ(strbuf_failures(), failures);
    // A size whose doubling would overflow cannot be had.
    buf_bytes(&b, "x", (std::uint64_t{1} << 63) + 1);
    // The source is a single byte, so the append has to give up before it copies. The "abc" stored
    // earlier is lost with the buffer.
    EXPECT_EQ(strbuf_failures(), failures + 1);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.len, 0u);
    EXPECT_EQ(b.cap, 0u);
    buf_bytes(&b, "de", 2);  // starts again with a fresh MiB
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(std::string(b.data), "de");
    EXPECT_EQ(b.cap, MiB);
    EXPECT_EQ(strbuf_failures(), failures + 1);
    strbuf_free(&b);
}

TEST(StrBuf, ReserveFirstHoldsEmptyText) {
    strbuf b;
    strbuf_reserve_first(&b);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.len, 0u);
    EXPECT_EQ(b.cap, MiB);
    EXPECT_EQ(b.data[0], '\0');
    buf_bytes(&b, "xy", 2);
    EXPECT_EQ(std::string(b.data), "xy");
    strbuf_free(&b);
}

TEST(DecBuf, Capacities) {
    const std::vector<std::uint8_t> mib(MiB, 7);
    struct row {
        const char* name;
        std::uint64_t n;
        std::uint64_t cap;
    } rows[] = {
        {"nothing", 0, MiB},
        {"100 bytes", 100, MiB},
        {"one byte short of a MiB", MiB - 1, MiB},
        {"a MiB needs room for the NUL", MiB, 2 * MiB},
    };
    for (const row& r : rows) {
        decbuf b;
        ASSERT_EQ(dec_bytes(&b, mib.data(), r.n), 0) << r.name;
        EXPECT_EQ(b.len, r.n) << r.name;
        EXPECT_EQ(b.cap, r.cap) << r.name;
        EXPECT_EQ(b.data[b.len], 0) << r.name;
        decbuf_free(&b);
    }
}

TEST(DecBuf, GrowthFromTwiceTheCapacityAndFailureKeepsContents) {
    decbuf b;
    // With "ab" and the NUL this needs 3 MiB + 3 bytes, so a single append must go from 1 MiB past
    // 2 to 4.
    const std::vector<std::uint8_t> chunk(3 * MiB, 1);
    ASSERT_EQ(dec_bytes(&b, "ab", 2), 0);
    ASSERT_EQ(dec_bytes(&b, chunk.data(), chunk.size()), 0);
    EXPECT_EQ(b.cap, 4 * MiB);
    EXPECT_EQ(b.len, 2 + 3 * MiB);
    EXPECT_EQ(b.data[0], 'a');
    EXPECT_EQ(b.data[b.len], 0);

    // The same block must still be there after the refused append, neither moved nor freed.
    std::uint8_t* const before = b.data;
    EXPECT_EQ(dec_bytes(&b, "x", (std::uint64_t{1} << 63) + 1), -1);
    EXPECT_EQ(b.data, before);
    EXPECT_EQ(b.len, 2 + 3 * MiB);
    EXPECT_EQ(b.cap, 4 * MiB);
    EXPECT_EQ(dec_bytes(&b, "cd", 2), 0);
    EXPECT_EQ(b.data[b.len - 1], 'd');
    decbuf_free(&b);
}

}  // namespace
}  // namespace lectern
