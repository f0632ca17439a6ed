// Applying a list of writes to codes 0..0xFFFF newest first, so that each
// code is written once, by the last write that names it. A range names up to
// 65536 codes in a few bytes; applied in file order, a list of such ranges
// would cost 65536 steps per entry. Here it costs one step per code written
// plus one per entry.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace lectern {

inline constexpr std::int64_t kClaimCodes = 0x10000;

// For codes 0..top: next[c] is the first code at or after c not yet written
// (top + 1 when none), kept short by path halving.
struct code_claims {
    std::int32_t* next = nullptr;

    code_claims(const code_claims&) = delete;
    code_claims& operator=(const code_claims&) = delete;
    // top: the highest code that will be written, at most kClaimCodes - 1.
    explicit code_claims(std::int64_t top) {
        next = static_cast<std::int32_t*>(
            std::malloc(static_cast<std::size_t>(top + 2) * sizeof(std::int32_t)));
        if (next)
            for (std::int32_t c = 0; c <= top + 1; ++c) next[c] = c;
    }
    ~code_claims() { std::free(next); }

    bool ok() const { return next != nullptr; }

    // The first code at or after c (0..top + 1) not yet written.
    std::int64_t first_free(std::int64_t c) {
        auto i = static_cast<std::int32_t>(c);
        while (next[i] != i) {
            next[i] = next[next[i]];
            i = next[i];
        }
        return i;
    }

    void claim(std::int64_t c) { next[c] = static_cast<std::int32_t>(c + 1); }
};

}  // namespace lectern
