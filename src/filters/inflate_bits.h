// The one reader of DEFLATE input bits.
//
// Bits are taken from each byte least significant first. The reader refills
// up to 64 bits at a time; past the end of the input it feeds zero bits and
// keeps counting, so the decoder never reads outside its input and never
// jumps out of a nested step. Whether the input really ended is decided by
// comparing the bits consumed with the bits there are (overran()): a decoder
// that consumed no phantom bit took exactly the steps a reader fetching one
// bit at a time would have taken, and one that did has reached a point where
// such a reader had already stopped for lack of input.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace lectern::inflate_detail {

struct bit_reader {
    const std::uint8_t* in = nullptr;
    std::uint64_t len = 0;   // input bytes
    std::uint64_t pos = 0;   // next byte to load; may pass len by zero bytes fed
    std::uint64_t buf = 0;   // bits above cnt may hold copies of the bytes at pos
    unsigned cnt = 0;        // valid bits in buf, below 64
};

// Once pos is this far past the end, more than the whole input has been
// consumed whatever buf still holds.
inline constexpr std::uint64_t kOverrunSlack = 9;

inline std::uint64_t bits_consumed(const bit_reader& r) { return r.pos * 8 - r.cnt; }

inline bool overran(const bit_reader& r) { return bits_consumed(r) > r.len * 8; }

// What a refill leaves in buf: seven whole bytes, the most that fit below 64
// bits with the count kept below 64.
inline constexpr unsigned kRefillBits = 56;

// refill() for a caller that knows the eight bytes at pos are input.
inline void refill_inside(bit_reader& r) {
    std::uint64_t w;
    std::memcpy(&w, r.in + r.pos, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    r.buf |= w << r.cnt;
    r.pos += (63 - r.cnt) >> 3;
    r.cnt |= kRefillBits;
}

// Fills buf to at least kRefillBits bits. False when the reader is so far
// past the end of the input that it has certainly overrun.
inline bool refill(bit_reader& r) {
    if (r.pos + 8 <= r.len) {
        refill_inside(r);
        return true;
    }
    while (r.cnt < kRefillBits) {
        const std::uint64_t b = r.pos < r.len ? r.in[r.pos] : 0;
        r.buf |= b << r.cnt;
        ++r.pos;
        r.cnt += 8;
    }
    return r.pos < r.len + kOverrunSlack;
}

// n (at most 32) bits, taken; the caller has at least n bits in buf.
inline std::uint32_t take_bits(bit_reader& r, unsigned n) {
    const std::uint32_t v = static_cast<std::uint32_t>(r.buf & ((std::uint64_t{1} << n) - 1));
    r.buf >>= n;
    r.cnt -= n;
    return v;
}

inline void drop_bits(bit_reader& r, unsigned n) {
    r.buf >>= n;
    r.cnt -= n;
}

}  // namespace lectern::inflate_detail
