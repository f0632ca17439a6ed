#include "filters/huffman_table.h"

namespace lectern::inflate_detail {
namespace {

// The len low bits of code in reverse order: DEFLATE sends a code's most
// significant bit first, the table is indexed by the bits in arrival order.
std::uint32_t reverse_bits(std::uint32_t code, int len) {
    std::uint32_t r = 0;
    for (int i = 0; i < len; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

}  // namespace

int build_huffman_table(const std::uint8_t* lengths, int n, const std::uint32_t* info,
                        int root_bits, std::uint32_t* table, int table_size,
                        incomplete_codes policy) {
    int count[kMaxCodeBits + 1] = {};
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;

    int coded = 0;
    int left = 1;  // code space not yet taken, in units of the current length
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left <<= 1;
        left -= count[len];
        coded += count[len];
        if (left < 0) return -1;
    }
    int status = 0;
    if (coded != 0 && left != 0) {
        const bool kept = policy == incomplete_codes::accepted ||
                          (policy == incomplete_codes::one_bit && coded == count[1]);
        if (!kept) return kIncompleteRefused;
        status = kIncompleteKept;
    }

    const int root_size = 1 << root_bits;
    if (table_size < root_size) return -1;
    for (int i = 0; i < root_size; ++i) table[i] = kNoneEntry;
    if (coded == 0) return status;

    // First code of each length, in canonical order (by length, then symbol).
    std::uint32_t first[kMaxCodeBits + 2] = {};
    std::uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        code = (code + static_cast<std::uint32_t>(count[len - 1])) << 1;
        first[len] = code;
    }

    // The deepest code under each root prefix decides its sub-table's width.
    std::uint8_t deepest[1 << kLitRootBits] = {};
    std::uint32_t next[kMaxCodeBits + 1];
    for (int len = 1; len <= kMaxCodeBits; ++len) next[len] = first[len];
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (len <= root_bits) {
            if (len) ++next[len];
            continue;
        }
        const std::uint32_t prefix = reverse_bits(next[len]++, len) & (root_size - 1);
        if (deepest[prefix] < len) deepest[prefix] = static_cast<std::uint8_t>(len);
    }
    int used = root_size;
    for (int p = 0; p < root_size; ++p) {
        if (!deepest[p]) continue;
        const int sub_bits = deepest[p] - root_bits;
        if (table_size - used < (1 << sub_bits)) return -1;
        table[p] = static_cast<std::uint32_t>(root_bits) |
                   symbol_info(kind_link, static_cast<std::uint32_t>(sub_bits),
                               static_cast<std::uint32_t>(used));
        for (int i = 0; i < (1 << sub_bits); ++i) table[used + i] = kNoneEntry;
        used += 1 << sub_bits;
    }

    for (int len = 1; len <= kMaxCodeBits; ++len) next[len] = first[len];
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (!len) continue;
        const std::uint32_t r = reverse_bits(next[len]++, len);
        const std::uint32_t entry = info[s] | static_cast<std::uint32_t>(len);
        if (len <= root_bits) {
            for (std::uint32_t i = r; i < static_cast<std::uint32_t>(root_size); i += 1u << len)
                table[i] = entry;
            continue;
        }
        const std::uint32_t link = table[r & (root_size - 1)];
        const std::uint32_t base = entry_value(link);
        const std::uint32_t sub_size = 1u << entry_extra(link);
        for (std::uint32_t i = r >> root_bits; i < sub_size; i += 1u << (len - root_bits))
            table[base + i] = entry;
    }
    return status;
}

}  // namespace lectern::inflate_detail
