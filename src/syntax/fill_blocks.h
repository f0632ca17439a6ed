// Blocks that are about to be filled: a file's bytes, a text or a decoded
// stream that outgrew its block. Each fresh 4 KiB page a program touches
// costs a fault, and on virtual machines a fault costs microseconds; a
// block of kFillBlockMin bytes or more is therefore taken aligned to, and
// rounded up to, kLargePage, and marked for the kernel's transparent large
// pages, so that one fault maps 2 MiB at a time. Smaller blocks, and every
// block where large pages cannot be asked for, are plain std::malloc
// blocks. Either kind is released with std::free.
#pragma once

#include <cstddef>

namespace lectern {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;
inline constexpr std::size_t kFillBlockMin = std::size_t{512} << 10;

// The size alloc_to_fill(n) gives: n rounded up to whole large pages from
// kFillBlockMin on (n itself when that would overflow), else n.
std::size_t fill_block_size(std::size_t n);

// A block of fill_block_size(n) bytes, or null.
void* alloc_to_fill(std::size_t n);

// p (a block of this kind or a malloc block, or null) moved to a block of at
// least n bytes that keeps its first keep bytes (keep <= n); null when no
// block can be had, and then p is untouched.
void* regrow_to_fill(void* p, std::size_t keep, std::size_t n);

}  // namespace lectern
