#include "filters/inflate_tables.h"

namespace lectern::inflate_detail {
namespace {

fixed_tables build_fixed_tables() {
    fixed_tables t{};
    std::uint8_t lengths[kFixedLitCodes];
    for (int s = 0; s < kFixedLitCodes; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    build_huffman_table(lengths, kFixedLitCodes, kLitInfo.data(), kLitRootBits, t.lit,
                        kLitTableSize, incomplete_codes::refused);
    // 30 codes of 5 bits leave two patterns unused: the table marks them
    // as no code.
    std::uint8_t dist_lengths[kMaxDistCodes];
    for (auto& l : dist_lengths) l = 5;
    build_huffman_table(dist_lengths, kMaxDistCodes, kDistInfo.data(), kDistRootBits, t.dist,
                        kDistTableSize, incomplete_codes::accepted);
    return t;
}

}  // namespace

const fixed_tables& fixed_huffman_tables() {
    // Built by the first caller; threads that come at the same time wait
    // for it, later calls only check that it is done.
    static const fixed_tables tables = build_fixed_tables();
    return tables;
}

}  // namespace lectern::inflate_detail
