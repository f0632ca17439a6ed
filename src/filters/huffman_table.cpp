#include "filters/huffman_table.h"

#include <array>
#include <cstring>

namespace lectern::inflate_detail {
namespace {

constexpr std::array<std::uint8_t, 256> kReversedByte = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
        t[b] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

// The len (1 to 15) low bits of code in reverse order: DEFLATE sends a
// code's most significant bit first, the table is indexed by the bits in
// arrival order.
inline std::uint32_t reverse_bits(std::uint32_t code, int len) {
    const std::uint32_t r = (std::uint32_t{kReversedByte[code & 0xFF]} << 8) | kReversedByte[(code >> 8) & 0xFF];
    return r >> (16 - len);
}

// Entries whose low bits agree belong to the same code until a longer code
// tells them apart: widening a table by one bit copies its lower half.
inline void widen(std::uint32_t* t, std::uint32_t size) { std::memcpy(t + size, t, size * sizeof *t); }

}  // namespace

// Codes are placed by length in canonical order (by length, then symbol), in
// a table that doubles after each length: every entry is written once by a
// copy or a code, and entries that no code reaches keep the kNoneEntry they
// started from.
int build_huffman_table(const std::uint8_t* lengths, int n, const std::uint32_t* info,
                        int root_bits, std::uint32_t* table, int table_size,
                        incomplete_codes policy) {
    if (n < 0 || n > kMaxHuffmanSymbols) return -1;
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

    // First code and first place in canonical order of each length.
    std::uint32_t first[kMaxCodeBits + 1] = {};
    int offset[kMaxCodeBits + 2] = {};
    std::uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        code = (code + static_cast<std::uint32_t>(count[len - 1])) << 1;
        first[len] = code;
        offset[len + 1] = offset[len] + count[len];
    }
    std::uint16_t sorted[kMaxHuffmanSymbols];
    {
        int at[kMaxCodeBits + 1];
        std::memcpy(at, offset, sizeof at);
        for (int s = 0; s < n; ++s)
            if (lengths[s]) sorted[at[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    const auto code_of = [&](int i, int len) {
        return first[len] + static_cast<std::uint32_t>(i - offset[len]);
    };

    table[0] = kNoneEntry;
    int i = 0;
    for (int len = 1; len <= root_bits; ++len) {
        widen(table, 1u << (len - 1));
        for (const int end = offset[len + 1]; i < end; ++i)
            table[reverse_bits(code_of(i, len), len)] = code_entry(info[sorted[i]], static_cast<std::uint32_t>(len));
    }

    // Longer codes with the same root bits follow one another in canonical
    // order, the deepest last; each such run gets a sub-table as wide as its
    // deepest code needs.
    int used = root_size;
    while (i < coded) {
        const int len0 = lengths[sorted[i]];
        const std::uint32_t prefix = code_of(i, len0) >> (len0 - root_bits);
        int end = i + 1;
        int deepest = len0;
        for (; end < coded; ++end) {
            const int len = lengths[sorted[end]];
            if (code_of(end, len) >> (len - root_bits) != prefix) break;
            deepest = len;
        }
        const int sub_bits = deepest - root_bits;
        if (table_size - used < (1 << sub_bits)) return -1;
        table[reverse_bits(prefix, root_bits)] =
            static_cast<std::uint32_t>(root_bits) |
            symbol_info(kind_link, static_cast<std::uint32_t>(sub_bits), static_cast<std::uint32_t>(used));
        std::uint32_t* const sub = table + used;
        int width = len0 - root_bits;
        for (int k = 0; k < (1 << width); ++k) sub[k] = kNoneEntry;
        for (; i < end; ++i) {
            const int len = lengths[sorted[i]];
            for (; width < len - root_bits; ++width) widen(sub, 1u << width);
            sub[reverse_bits(code_of(i, len), len) >> root_bits] =
                code_entry(info[sorted[i]], static_cast<std::uint32_t>(len));
        }
        used += 1 << sub_bits;
    }
    return status;
}

}  // namespace lectern::inflate_detail
