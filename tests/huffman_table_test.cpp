// build_huffman_table against a canonical walk over the per-length counts,
// on codes of every shape: complete, incomplete, over-subscribed, empty,
// with codes longer than the root bits under one or many root prefixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "filters/huffman_table.h"

namespace lectern::inflate_detail {
namespace {

using lengths_t = std::vector<std::uint8_t>;

// Fills the big table before each build, so that entries the builder left alone can be told from
// those it wrote. The search for the used size and the comparison of whole tables rest on it.
constexpr std::uint32_t kUnwritten = 0xDEADBEEF;

// The symbol whose code starts the bits (first bit lowest), found one bit
// at a time; -1 when no code of up to 15 bits matches.
struct walked {
    // Index into the lengths, or -1 when no code matched.
    int symbol;
    // Length of the matched code; 15, the bits looked at, when none matched.
    int bits;
};

// Finds codes without any lookup table: count_ holds how many codes each length has, by_code_ the
// symbols in canonical order. Being built in another way than the table, it can serve as the
// yardstick.
class canonical_walk {
public:
    explicit canonical_walk(const lengths_t& lengths) {
        for (std::uint8_t l : lengths) ++count_[l];
        // Going by length first and by symbol within a length gives canonical order: lengths {2,
        // 1, 2} make by_code_ {1, 0, 2}. Symbols of length 0 have no code and are left out.
        for (int len = 1; len <= 15; ++len)
            for (int s = 0; s < static_cast<int>(lengths.size()); ++s)
                if (lengths[static_cast<std::size_t>(s)] == len) by_code_.push_back(s);
    }
    walked operator()(std::uint32_t bits) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= static_cast<int>((bits >> (len - 1)) & 1);
            // first is the lowest code of this length and index its place in by_code_. With
            // lengths {2, 1, 2} and the bits 1, 1: at length 1 the test 1 - 1 < 0 fails, index
            // becomes 1 and first 2; at length 2 code is 3, 3 - 2 < 2 holds, and by_code_[1 + 3 -
            // 2] is symbol 2.
            if (code - count_[len] < first) return {by_code_[static_cast<std::size_t>(index + code - first)], len};
            index += count_[len];
            first = (first + count_[len]) << 1;
            code <<= 1;
        }
        return {-1, 15};
    }

private:
    int count_[16] = {};
    std::vector<int> by_code_;
};

// What the builder must answer, from the Kraft sum alone.
int expected_status(const lengths_t& lengths, incomplete_codes policy) {
    int count[16] = {};
    for (std::uint8_t l : lengths) ++count[l];
    int left = 1, coded = 0;
    for (int len = 1; len <= 15; ++len) {
        // left counts the codes of this length still free, doubling with each further bit. Three
        // one-bit codes give 2 - 3 = -1, over-subscribed; one gives 1, which then doubles up to
        // the last length and marks the code incomplete.
        left = left * 2 - count[len];
        coded += count[len];
        if (left < 0) return -1;
    }
    // A code without symbols is a success under each policy, although left is far above zero then.
    if (coded == 0 || left == 0) return 0;
    // Under one_bit an incomplete code is kept only if its codes all have one bit. That leaves a
    // single code, as two would already be complete.
    const bool kept = policy == incomplete_codes::accepted ||
                      (policy == incomplete_codes::one_bit && coded == count[1]);
    return kept ? kIncompleteKept : kIncompleteRefused;
}

// A complete code of about `leaves` codes, made by splitting leaves of a
// code tree, deeper ones more often; placed on random symbols.
lengths_t complete_code(int n, int leaves, std::mt19937& rng) {
    // Two one-bit leaves are complete, and a split keeps them so: a leaf of depth d becomes two of
    // depth d + 1, as {1, 1} becomes {2, 1, 2}.
    std::vector<int> depth = {1, 1};
    while (static_cast<int>(depth.size()) < std::min(leaves, n)) {
        std::size_t at = rng() % depth.size();
        if (rng() % 2) at = static_cast<std::size_t>(std::max_element(depth.begin(), depth.end()) - depth.begin());
        // No code may pass 15 bits. A deepest leaf at the limit hands over to the shallowest one;
        // when that is at the limit too, nothing is left to split.
        if (depth[at] == 15) {
            at = static_cast<std::size_t>(std::min_element(depth.begin(), depth.end()) - depth.begin());
            if (depth[at] == 15) break;
        }
        const int d = ++depth[at];
        depth.push_back(d);
    }
    lengths_t lengths(static_cast<std::size_t>(n), 0);
    std::vector<int> symbols(static_cast<std::size_t>(n));
    for (int s = 0; s < n; ++s) symbols[static_cast<std::size_t>(s)] = s;
    // Each leaf gets its own symbol, and there are at most n leaves, so symbols[k] below stays in
    // range. std::shuffle may use the generator differently in another standard library, so the
    // shapes can differ between platforms.
    std::shuffle(symbols.begin(), symbols.end(), rng);
    for (std::size_t k = 0; k < depth.size(); ++k)
        lengths[static_cast<std::size_t>(symbols[k])] = static_cast<std::uint8_t>(depth[k]);
    return lengths;
}

// Gives 83 shapes: three fixed ones, then 20 complete codes, each followed by three altered
// copies. n must be at least 2, since complete_code starts from two leaves.
std::vector<lengths_t> all_shapes(int n, std::mt19937& rng) {
    std::vector<lengths_t> shapes;
    shapes.push_back(lengths_t(static_cast<std::size_t>(n), 0));  // no codes
    lengths_t one(static_cast<std::size_t>(n), 0);
    one[static_cast<std::size_t>(n - 1)] = 1;
    shapes.push_back(one);  // a single one-bit code
    one[static_cast<std::size_t>(n - 1)] = 2;
    shapes.push_back(one);  // a single longer code
    for (int t = 0; t < 20; ++t) {
        lengths_t c = complete_code(n, 2 + static_cast<int>(rng() % static_cast<unsigned>(n)), rng);
        shapes.push_back(c);
        // The symbols that have a code, so that each change below hits a real one. The list is not
        // empty, as a complete code has two leaves or more.
        const auto coded = [&] {
            std::vector<std::size_t> at;
            for (std::size_t s = 0; s < c.size(); ++s)
                if (c[s]) at.push_back(s);
            return at;
        }();
        lengths_t fewer = c;  // incomplete: a code dropped
        fewer[coded[rng() % coded.size()]] = 0;
        shapes.push_back(fewer);
        lengths_t longer = c;  // incomplete: a code made longer
        std::uint8_t& l = longer[coded[rng() % coded.size()]];
        // A code already at 15 bits stays, and the copy is then still complete. That does no harm:
        // expected_status works from the lengths, not from the intended shape.
        if (l < 15) ++l;
        shapes.push_back(longer);
        lengths_t more = c;  // over-subscribed: a code made shorter
        std::uint8_t& m = more[coded[rng() % coded.size()]];
        if (m > 1) --m;
        shapes.push_back(more);
    }
    return shapes;
}

// Spells out the whole input, so that a failing random shape can be rebuilt from the message
// alone.
std::string row_name(int n, const lengths_t& lengths) {
    std::string s = "n " + std::to_string(n) + " lengths ";
    for (std::uint8_t l : lengths) s += std::to_string(l) + ",";
    return s;
}

TEST(HuffmanTable, AgreesWithACanonicalWalk) {
    std::mt19937 rng(15);
    struct code_kind {
        int n;
        int root_bits;
    };
    // Counts the incomplete codes that were kept and had link entries, the rarest mix here; the
    // last check makes sure it came up.
    int kept_with_long_codes = 0;
    for (const code_kind k : {code_kind{288, kLitRootBits}, code_kind{30, kDistRootBits},
                              code_kind{19, kCodeLenRootBits}}) {
        std::vector<std::uint32_t> info(static_cast<std::size_t>(k.n));
        // The value 1000 + s differs for each symbol, so an entry made for the wrong symbol cannot
        // pass.
        for (int s = 0; s < k.n; ++s)
            info[static_cast<std::size_t>(s)] = symbol_info(kind_value, static_cast<std::uint32_t>(s % 14),
                                                            static_cast<std::uint32_t>(1000 + s));
        for (const lengths_t& lengths : all_shapes(k.n, rng)) {
            const std::string row = row_name(k.n, lengths);
            const canonical_walk walk(lengths);
            std::vector<std::uint32_t> checked;  // the first filled table, checked bit pattern by pattern
            for (const incomplete_codes policy :
                 {incomplete_codes::refused, incomplete_codes::one_bit, incomplete_codes::accepted}) {
                std::vector<std::uint32_t> table(1 << 16, kUnwritten);
                const int want = expected_status(lengths, policy);
                const int got = build_huffman_table(lengths.data(), k.n, info.data(), k.root_bits, table.data(),
                                                    static_cast<int>(table.size()), policy);
                // The builder may return any negative number for an over-subscribed code; they are
                // folded into -1 before comparing.
                ASSERT_EQ(got < 0 ? -1 : got, want) << row << " policy " << static_cast<int>(policy);
                if (want != 0 && want != kIncompleteKept) continue;
                // The policy decides only whether a table is kept, not what is in it, so later
                // policies must give the very same table, unwritten entries included.
                if (!checked.empty()) {
                    ASSERT_TRUE(table == checked) << row;
                    continue;
                }
                const std::uint32_t root_mask = (1u << k.root_bits) - 1;
                bool long_codes = false;
                // Codes have at most 15 bits, so these 32768 patterns cover each possible lookup.
                for (std::uint32_t bits = 0; bits < (1u << 15); ++bits) {
                    std::uint32_t e = table[bits & root_mask];
                    if (entry_kind_of(e) == kind_link) {
                        long_codes = true;
                        // A link entry holds where its second table starts and how many further
                        // bits index it; those bits come right after the root bits.
                        e = table[entry_value(e) + ((bits >> k.root_bits) & ((1u << entry_extra(e)) - 1))];
                    }
                    const walked w = walk(bits);
                    const std::uint32_t expected =
                        w.symbol < 0 ? kNoneEntry
                                     : code_entry(info[static_cast<std::size_t>(w.symbol)], static_cast<std::uint32_t>(w.bits));
                    ASSERT_EQ(e, expected) << row << " bits " << bits;
                }
                if (long_codes && want == kIncompleteKept) ++kept_with_long_codes;
                // The room it took is all it needs: one entry less is refused.
                const auto used = static_cast<int>(
                    std::find_if(table.rbegin(), table.rend(), [](std::uint32_t e) { return e != kUnwritten; })
                        .base() -
                    table.begin());
                // used reaches up to the last entry written. A second build with just that much
                // room must give the same status and entries.
                std::vector<std::uint32_t> exact(static_cast<std::size_t>(used));
                ASSERT_EQ(build_huffman_table(lengths.data(), k.n, info.data(), k.root_bits, exact.data(), used,
                                              policy),
                          want)
                    << row;
                ASSERT_TRUE(std::equal(exact.begin(), exact.end(), table.begin())) << row;
                // One entry less is tried only when second tables follow the root table.
                if (used > (1 << k.root_bits))
                    ASSERT_LT(build_huffman_table(lengths.data(), k.n, info.data(), k.root_bits, exact.data(),
                                                  used - 1, policy),
                              0)
                        << row;
                checked = table;
            }
        }
    }
    EXPECT_GT(kept_with_long_codes, 10);
}

}  // namespace
}  // namespace lectern::inflate_detail
