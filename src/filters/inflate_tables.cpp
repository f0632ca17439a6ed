#include "filters/inflate_tables.h"

namespace lectern::inflate_detail {
namespace {

fixed_tables g_fixed;
bool g_fixed_built = false;

}  // namespace

const fixed_tables& fixed_huffman_tables() {
    if (!g_fixed_built) {
        std::uint8_t lengths[kFixedLitCodes];
        for (int s = 0; s < kFixedLitCodes; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        build_huffman_table(lengths, kFixedLitCodes, kLitInfo.data(), kLitRootBits, g_fixed.lit,
                            kLitTableSize, incomplete_codes::refused);
        // 30 codes of 5 bits leave two patterns unused: the table marks them
        // as no code.
        std::uint8_t dist_lengths[kMaxDistCodes];
        for (auto& l : dist_lengths) l = 5;
        build_huffman_table(dist_lengths, kMaxDistCodes, kDistInfo.data(), kDistRootBits,
                            g_fixed.dist, kDistTableSize, incomplete_codes::accepted);
        g_fixed_built = true;
    }
    return g_fixed;
}

}  // namespace lectern::inflate_detail
