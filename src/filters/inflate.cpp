#include "filters/inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "filters/huffman_table.h"
#include "filters/inflate_bits.h"
#include "filters/inflate_tables.h"

namespace lectern {
namespace {

using namespace inflate_detail;

inline constexpr std::int64_t kMaxOutputCap = 1073741824;  // 1 GiB

// How one block ended. input_ended is given only when the input certainly
// ran out; any other end may still have used bits fed past the end, which
// inflate_decode settles with overran() (see inflate_bits.h).
enum class block_end { ok, fault, output_full, input_ended };

struct inflate_state {
    bit_reader in;
    std::uint8_t* out = nullptr;
    std::uint64_t cap = 0;
    std::uint64_t produced = 0;
};

inline std::uint32_t low_bits(std::uint64_t v, unsigned n) {
    return static_cast<std::uint32_t>(v & ((std::uint64_t{1} << n) - 1));
}

// The stored block's bytes after the header bits: aligned to the next byte.
block_end copy_stored_block(inflate_state& s) {
    bit_reader& r = s.in;
    if (overran(r)) return block_end::input_ended;
    const std::uint64_t at = (bits_consumed(r) + 7) / 8;
    r.pos = at;
    r.buf = 0;
    r.cnt = 0;
    if (r.len - at < 4) return block_end::input_ended;
    const std::uint32_t n = r.in[at] | (r.in[at + 1] << 8);
    const std::uint32_t complement = r.in[at + 2] | (r.in[at + 3] << 8);
    r.pos = at + 4;
    if (complement != (~n & 0xFFFFu)) return block_end::fault;
    if (r.len - r.pos < n) return block_end::input_ended;
    if (s.cap - s.produced < n) return block_end::output_full;
    if (n) std::memcpy(s.out + s.produced, r.in + r.pos, n);
    r.pos += n;
    s.produced += n;
    return block_end::ok;
}

// len bytes from src to dst in whole chunks of Chunk bytes, so up to
// Chunk - 1 bytes past dst + len are written; src is at least Chunk bytes
// behind dst, so no chunk reads what it writes.
template <std::uint32_t Chunk>
inline void copy_in_chunks(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t len) {
    std::uint8_t* const end = dst + len;
    do {
        std::memcpy(dst, src, Chunk);
        dst += Chunk;
        src += Chunk;
    } while (dst < end);
}

// Copies a match of len bytes from dist back into the room bytes of output
// from o on; the caller checked that dist is within the output and len
// fits. Bytes past the match but within the room may be overwritten: only
// the produced bytes of the output mean anything.
inline void copy_match(std::uint8_t* o, std::uint64_t room, std::uint32_t len, std::uint32_t dist) {
    const std::uint8_t* const src = o - dist;
    if (dist >= 16 && room >= len + 16u) {
        // The usual match, most often one chunk.
        std::memcpy(o, src, 16);
        if (len > 16) copy_in_chunks<16>(o + 16, src + 16, len - 16);
        return;
    }
    if (dist >= 8 && room >= len + 8u) {
        copy_in_chunks<8>(o, src, len);
        return;
    }
    if (dist == 1) {
        std::memset(o, *src, len);
        return;
    }
    for (std::uint32_t i = 0; i < len; ++i) o[i] = src[i];
}

// A literal or distance entry: its kind bits are all zero.
inline bool is_value(std::uint32_t e) { return (e & symbol_info(7, 0, 0)) == 0; }

// The bits each step of the decode loop may take after the check before it:
// three root literal codes, or a literal/length code with its extra bits,
// then a distance code with its extra bits. A refill leaves enough for any
// of them, and a match of average codes leaves enough for the next.
inline constexpr unsigned kMaxLengthExtra = *std::max_element(std::begin(kLengthExtra), std::end(kLengthExtra));
inline constexpr unsigned kMaxDistExtra = *std::max_element(std::begin(kDistExtra), std::end(kDistExtra));
inline constexpr unsigned kLengthBits = kMaxCodeBits + kMaxLengthExtra;
inline constexpr unsigned kDistanceBits = kMaxCodeBits + kMaxDistExtra;
inline constexpr unsigned kRoundBits = std::max(3u * kLitRootBits, kLengthBits);
static_assert(std::max(kRoundBits, kDistanceBits) <= kRefillBits);

// Masks of the low n bits (n below 16) for extra bits: a table look-up
// costs fewer instructions than building the mask.
inline constexpr std::array<std::uint32_t, 16> kLowMask = [] {
    std::array<std::uint32_t, 16> t{};
    for (unsigned n = 0; n < 16; ++n) t[n] = (1u << n) - 1;
    return t;
}();

// A length or distance: its code and extra bits go in one shift, the extra
// bits' value is read from the bits before it.
inline std::uint32_t take_coded(bit_reader& r, std::uint32_t e) {
    const std::uint64_t bits = r.buf;
    drop_bits(r, entry_bits(e));
    return entry_value(e) + (static_cast<std::uint32_t>(bits >> entry_code_bits(e)) & kLowMask[entry_extra(e)]);
}

// The distance the bits at the reader code, its code and extra bits taken;
// false, with the longest code's bits taken, when no code matches.
inline bool take_distance(bit_reader& r, const std::uint32_t* dist, std::uint32_t* distance) {
    std::uint32_t d = dist[low_bits(r.buf, kDistRootBits)];
    if (!is_value(d)) {
        if (entry_kind_of(d) == kind_link) d = dist[entry_value(d) + low_bits(r.buf >> kDistRootBits, entry_extra(d))];
        if (entry_kind_of(d) != kind_value) {
            drop_bits(r, kMaxCodeBits);
            return false;
        }
    }
    *distance = take_coded(r, d);
    return true;
}

inline bool is_length(std::uint32_t e) { return (e & symbol_info(7, 0, 0)) == symbol_info(kind_length, 0, 0); }

// Writes the literal of entry e and returns the entry of the bits after it.
inline std::uint32_t put_literal(bit_reader& r, std::uint8_t*& o, std::uint32_t e, const std::uint32_t* lit) {
    drop_bits(r, entry_bits(e));
    *o++ = static_cast<std::uint8_t>(entry_value(e));
    return lit[low_bits(r.buf, kLitRootBits)];
}

// Room the fast loop needs for one step: two literals and a match of the
// longest length copied in whole 16-byte chunks, and two refills of whole
// words.
inline constexpr std::int64_t kFastOutRoom = 2 + 258 + 16;
inline constexpr std::uint64_t kFastInRoom = 2 * 8;

// The bulk of a block, while the input and the output have room for a whole
// step: refills need no bounds check and writes no cap check, and the next
// literal/length entry is looked up before a match is copied. Ends on
// a code it leaves to the careful loop (end of block, a bad code) with its
// bits not taken, or when the room runs short; false on a bad distance, with
// its bits taken as the careful loop would. The caller checked the room for
// the first step.
bool decode_fast(bit_reader& reader, std::uint8_t* out, std::uint8_t* end, std::uint8_t*& op,
                 const std::uint32_t* lit, const std::uint32_t* dist) {
    bit_reader r = reader;
    std::uint8_t* o = op;
    bool ok = true;
    refill_inside(r);
    std::uint32_t e = lit[low_bits(r.buf, kLitRootBits)];
    while (end - o >= kFastOutRoom && r.len - r.pos >= kFastInRoom) {
        if (is_value(e)) {
            e = put_literal(r, o, e, lit);
            if (is_value(e)) {
                e = put_literal(r, o, e, lit);
                if (is_value(e)) {
                    drop_bits(r, entry_bits(e));
                    *o++ = static_cast<std::uint8_t>(entry_value(e));
                    refill_inside(r);
                    e = lit[low_bits(r.buf, kLitRootBits)];
                    continue;
                }
            }
            refill_inside(r);
        }
        if (!is_length(e)) {
            if (entry_kind_of(e) == kind_link) {
                e = lit[entry_value(e) + low_bits(r.buf >> kLitRootBits, entry_extra(e))];
                if (entry_kind_of(e) == kind_value) {
                    drop_bits(r, entry_bits(e));
                    *o++ = static_cast<std::uint8_t>(entry_value(e));
                    refill_inside(r);
                    e = lit[low_bits(r.buf, kLitRootBits)];
                    continue;
                }
            }
            if (entry_kind_of(e) != kind_length) break;
        }
        const std::uint32_t len = take_coded(r, e);
        std::uint32_t distance;
        if (!take_distance(r, dist, &distance) || distance > static_cast<std::uint64_t>(o - out)) {
            ok = false;
            break;
        }
        refill_inside(r);
        e = lit[low_bits(r.buf, kLitRootBits)];
        copy_match(o, static_cast<std::uint64_t>(end - o), len, distance);
        o += len;
    }
    reader = r;
    op = o;
    return ok;
}

// Decodes one Huffman-coded block. A round starts with at least kRoundBits
// bits, a distance code with at least kDistanceBits.
//
// Refills come only where the bits left may fall short of the next step,
// not before every symbol: the second and third literal of a round, and the
// next round after a match of short codes, go without one. A refill can
// only fail once the reader has consumed phantom bits, and consumed bits
// never go back, so a decode that refills at other points still ends in
// input_ended (see inflate_bits.h); the symbols and bytes before that point
// are the same.
block_end decode_codes(inflate_state& s, const std::uint32_t* lit, const std::uint32_t* dist) {
    bit_reader r = s.in;
    std::uint8_t* const out = s.out;
    std::uint8_t* const end = out + s.cap;
    std::uint8_t* o = out + s.produced;  // the next byte to write
    block_end result;
    for (;;) {
        if (end - o >= kFastOutRoom && r.pos + kFastInRoom <= r.len &&
            !decode_fast(r, out, end, o, lit, dist)) {
            result = block_end::fault;
            break;
        }
        if (r.cnt < kRoundBits && !refill(r)) {
            result = block_end::input_ended;
            break;
        }
        std::uint32_t e = lit[low_bits(r.buf, kLitRootBits)];
        if (is_value(e) && end - o >= 3) {
            e = put_literal(r, o, e, lit);
            if (is_value(e)) {
                e = put_literal(r, o, e, lit);
                if (is_value(e)) {
                    drop_bits(r, entry_bits(e));
                    *o++ = static_cast<std::uint8_t>(entry_value(e));
                    continue;
                }
            }
            // Any other code starts a round of its own: refill as the round
            // would. The bits e came from stay where they are.
            if (r.cnt < kLengthBits && !refill(r)) {
                result = block_end::input_ended;
                break;
            }
        }
        // Lengths first: they are what a literal round mostly stops at.
        if (!is_length(e)) {
            if (entry_kind_of(e) == kind_link)
                e = lit[entry_value(e) + low_bits(r.buf >> kLitRootBits, entry_extra(e))];
            const std::uint32_t kind = entry_kind_of(e);
            if (kind == kind_value) {
                drop_bits(r, entry_bits(e));
                if (o >= end) {
                    result = block_end::output_full;
                    break;
                }
                *o++ = static_cast<std::uint8_t>(entry_value(e));
                continue;
            }
            if (kind == kind_end) {
                drop_bits(r, entry_bits(e));
                result = block_end::ok;
                break;
            }
            if (kind != kind_length) {
                // No code within 15 bits (the walk reads all of them before
                // giving up), or a symbol above 285.
                drop_bits(r, kind == kind_none ? kMaxCodeBits : entry_bits(e));
                result = block_end::fault;
                break;
            }
        }
        const std::uint32_t len = take_coded(r, e);
        if (r.cnt < kDistanceBits && !refill(r)) {
            result = block_end::input_ended;
            break;
        }
        std::uint32_t distance;
        if (!take_distance(r, dist, &distance)) {
            result = block_end::fault;
            break;
        }
        const auto op = static_cast<std::uint64_t>(o - out);
        const auto room = static_cast<std::uint64_t>(end - o);
        if (distance > op) {
            result = block_end::fault;
            break;
        }
        if (room < len) {
            result = block_end::output_full;
            break;
        }
        copy_match(o, room, len, distance);
        o += len;
    }
    s.in = r;
    s.produced = static_cast<std::uint64_t>(o - out);
    return result;
}

// n bits (at most 32) for the header paths; false when the input has
// certainly run out.
inline bool read_bits(bit_reader& r, unsigned n, std::uint32_t* v) {
    if (r.cnt < n && !refill(r)) return false;
    *v = take_bits(r, n);
    return true;
}

// A code-length symbol; false with *fault unset when the input ran out,
// with *fault set when no code matched.
inline bool read_code_len_symbol(bit_reader& r, const std::uint32_t* table, std::uint32_t* sym,
                                 bool* fault) {
    if (r.cnt < kMaxCodeBits && !refill(r)) return false;
    // Code-length codes take at most 7 bits (their lengths are sent in 3),
    // all within the root bits: the table has no links.
    static_assert(kCodeLenRootBits == 7);
    const std::uint32_t e = table[low_bits(r.buf, kCodeLenRootBits)];
    if (entry_kind_of(e) != kind_value) {
        drop_bits(r, kMaxCodeBits);
        *fault = true;
        return false;
    }
    drop_bits(r, entry_bits(e));
    *sym = entry_value(e);
    return true;
}

// Reads the code lengths of a dynamic block and builds its two tables.
block_end read_dynamic_codes(bit_reader& r, std::uint32_t* lit, std::uint32_t* dist) {
    std::uint32_t hlit, hdist, hclen;
    if (!read_bits(r, 5, &hlit) || !read_bits(r, 5, &hdist) || !read_bits(r, 4, &hclen))
        return block_end::input_ended;
    const int nlen = static_cast<int>(hlit) + 257;
    const int ndist = static_cast<int>(hdist) + 1;
    const int ncode = static_cast<int>(hclen) + 4;
    if (nlen > kMaxLitCodes || ndist > kMaxDistCodes) return block_end::fault;

    std::uint8_t lengths[kMaxLitCodes + kMaxDistCodes] = {};
    for (int i = 0; i < ncode; ++i) {
        std::uint32_t v;
        if (!read_bits(r, 3, &v)) return block_end::input_ended;
        lengths[kCodeLenOrder[i]] = static_cast<std::uint8_t>(v);
    }
    std::uint32_t code_len_table[kCodeLenTableSize];
    if (build_huffman_table(lengths, kCodeLenCodes, kCodeLenInfo.data(), kCodeLenRootBits,
                            code_len_table, kCodeLenTableSize, incomplete_codes::refused) != 0)
        return block_end::fault;

    const int total = nlen + ndist;
    int index = 0;
    while (index < total) {
        std::uint32_t sym;
        bool fault = false;
        if (!read_code_len_symbol(r, code_len_table, &sym, &fault))
            return fault ? block_end::fault : block_end::input_ended;
        if (sym < 16) {
            lengths[index++] = static_cast<std::uint8_t>(sym);
            continue;
        }
        std::uint8_t repeated = 0;
        std::uint32_t times;
        if (sym == 16) {
            if (index == 0) return block_end::fault;
            repeated = lengths[index - 1];
            if (!read_bits(r, 2, &times)) return block_end::input_ended;
            times += 3;
        } else if (sym == 17) {
            if (!read_bits(r, 3, &times)) return block_end::input_ended;
            times += 3;
        } else {
            if (!read_bits(r, 7, &times)) return block_end::input_ended;
            times += 11;
        }
        if (static_cast<int>(times) > total - index) return block_end::fault;
        for (std::uint32_t i = 0; i < times; ++i) lengths[index++] = repeated;
    }
    if (lengths[256] == 0) return block_end::fault;
    // An incomplete code is kept only when it is a single one-bit code.
    const int lit_status = build_huffman_table(lengths, nlen, kLitInfo.data(), kLitRootBits, lit,
                                               kLitTableSize, incomplete_codes::one_bit);
    if (lit_status < 0 || lit_status == kIncompleteRefused) return block_end::fault;
    const int dist_status =
        build_huffman_table(lengths + nlen, ndist, kDistInfo.data(), kDistRootBits, dist,
                            kDistTableSize, incomplete_codes::one_bit);
    if (dist_status < 0 || dist_status == kIncompleteRefused) return block_end::fault;
    return block_end::ok;
}

block_end read_dynamic_block(inflate_state& s) {
    std::uint32_t lit[kLitTableSize];
    std::uint32_t dist[kDistTableSize];
    // A copy of the reader the header loop can keep in registers: the
    // lengths it stores could otherwise be taken to change s.in.
    bit_reader r = s.in;
    const block_end header = read_dynamic_codes(r, lit, dist);
    s.in = r;
    if (header != block_end::ok) return header;
    return decode_codes(s, lit, dist);
}

block_end run_blocks(inflate_state& s) {
    for (;;) {
        std::uint32_t final_block, type;
        if (!read_bits(s.in, 1, &final_block) || !read_bits(s.in, 2, &type))
            return block_end::input_ended;
        block_end end;
        if (type == 0) {
            end = copy_stored_block(s);
        } else if (type == 1) {
            const fixed_tables& fixed = fixed_huffman_tables();
            end = decode_codes(s, fixed.lit, fixed.dist);
        } else if (type == 2) {
            end = read_dynamic_block(s);
        } else {
            end = block_end::fault;
        }
        if (end != block_end::ok || final_block) return end;
    }
}

}  // namespace

inflate_status inflate_decode(const std::uint8_t* in, std::int64_t in_len, std::uint8_t* out,
                              std::int64_t cap, std::int64_t* produced) {
    *produced = 0;
    if (in_len < 2 || cap < 0 || cap > kMaxOutputCap || (in[0] & 0x0F) != 8 || (in[1] & 0x20))
        return inflate_status::refused;
    inflate_state s;
    s.in.in = in;
    s.in.len = static_cast<std::uint64_t>(in_len);
    s.in.pos = 2;
    s.out = out;
    s.cap = static_cast<std::uint64_t>(cap);
    const block_end end = run_blocks(s);
    // Whatever the step that ended decoding, a step that needed bits past the
    // end of the input means the input ran out first.
    if (end == block_end::input_ended || overran(s.in)) return inflate_status::input_ended;
    if (end == block_end::output_full) return inflate_status::output_full;
    *produced = static_cast<std::int64_t>(s.produced);
    return end == block_end::ok ? inflate_status::done : inflate_status::fault;
}

int inflate_decompress(const std::uint8_t* in, std::int64_t in_len, std::uint8_t* out,
                       std::int64_t cap, std::int64_t* produced) {
    const inflate_status st = inflate_decode(in, in_len, out, cap, produced);
    return st == inflate_status::done || st == inflate_status::fault ? 0 : -1;
}

}  // namespace lectern
