#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "syntax/buffers.h"
#include "syntax/fill_blocks.h"

namespace lectern {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

bool large_pages_asked() {
#if defined(__linux__)
    return true;
#else
    return false;
#endif
}

// Writes every byte a block is said to hold (the sanitizers see a short
// one), and tells whether it starts on a large page.
bool fill_and_check_alignment(void* p, std::size_t size) {
    std::memset(p, 0x5a, size);
    return reinterpret_cast<std::uintptr_t>(p) % kLargePage == 0;
}

TEST(FillBlocks, SizesAndAlignment) {
    struct row {
        std::size_t n;
        std::size_t size;  // where large pages are asked for
    } rows[] = {
        {1, 1},
        {4096, 4096},
        {kFillBlockMin - 1, kFillBlockMin - 1},
        {kFillBlockMin, 2 * MiB},
        {2 * MiB, 2 * MiB},
        {2 * MiB + 1, 4 * MiB},
        {5 * MiB + 3, 6 * MiB},
    };
    for (const row& r : rows) {
        const std::size_t want = large_pages_asked() ? r.size : r.n;
        EXPECT_EQ(fill_block_size(r.n), want) << r.n;
        void* p = alloc_to_fill(r.n);
        ASSERT_NE(p, nullptr) << r.n;
        const bool aligned = fill_and_check_alignment(p, fill_block_size(r.n));
        if (large_pages_asked() && r.n >= kFillBlockMin) EXPECT_TRUE(aligned) << r.n;
        std::free(p);
    }
    // Sizes a large-page rounding would overflow are left as they are.
    EXPECT_EQ(fill_block_size(SIZE_MAX - 1), SIZE_MAX - 1);
}

TEST(FillBlocks, RegrowKeepsTheBytesAcrossTheThreshold) {
    std::vector<unsigned char> want(3 * MiB);
    for (std::size_t i = 0; i < want.size(); ++i) want[i] = static_cast<unsigned char>(i * 7 + i / 4096);
    // small to small, small to large, large to larger
    const std::size_t steps[] = {1000, 300000, kFillBlockMin, 2 * MiB + 5, 3 * MiB};
    void* p = nullptr;
    std::size_t kept = 0;
    for (const std::size_t n : steps) {
        void* q = regrow_to_fill(p, kept, n);
        ASSERT_NE(q, nullptr) << n;
        EXPECT_EQ(std::memcmp(q, want.data(), kept), 0) << n;
        std::memcpy(q, want.data(), n);
        p = q;
        kept = n;
    }
    std::free(p);
}

// A text reserved in a block to fill holds as strbuf_reserve_first's does
// and doubles the same way, its contents kept across the copies.
TEST(FillBlocks, ReservedTextIsEmptyAndDoublesAsAnyOther) {
    strbuf b;
    strbuf_reserve_first_to_fill(&b);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.len, 0u);
    EXPECT_EQ(b.cap, MiB);
    EXPECT_EQ(b.data[0], '\0');
    std::vector<char> want;
    for (const std::uint64_t cap : {2 * MiB, 4 * MiB, 8 * MiB}) {
        const std::vector<char> bytes(static_cast<std::size_t>(cap / 2) + 10, static_cast<char>('a' + cap / MiB));
        buf_bytes(&b, bytes.data(), bytes.size());
        want.insert(want.end(), bytes.begin(), bytes.end());
        ASSERT_EQ(b.len, want.size());
        EXPECT_EQ(b.cap, cap);
        EXPECT_EQ(std::memcmp(b.data, want.data(), want.size()), 0);
        EXPECT_EQ(b.data[b.len], '\0');
    }
    strbuf_free(&b);
}

}  // namespace
}  // namespace lectern
