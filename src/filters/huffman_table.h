// Table-driven decoding of canonical Huffman codes as DEFLATE packs them
// (codes of at most 15 bits, sent most significant bit first inside an
// LSB-first bit stream).
//
// A table has a primary part indexed by the next root_bits input bits and,
// for codes longer than that, sub-tables reached through link entries and
// indexed by the bits after the root bits. Every entry of a code says how
// many bits the code takes in total, so a decode consumes exactly the bits
// a bit-at-a-time canonical walk would have read.
#pragma once

#include <cstdint>

namespace lectern::inflate_detail {

// Entry layout (32 bits):
//   bits 0-4   bits the code and its extra bits take, counted from the start
//              of the code, so one shift takes both
//   bits 5-7   kind
//   bits 8-11  extra bits after the code (lengths, distances) or, for a link,
//              the sub-table's index width
//   bits 12-15 bits the code alone takes (a link: 0)
//   bits 16-31 value: literal byte, length or distance base, code-length
//              symbol, or a link's sub-table offset
enum entry_kind : std::uint32_t {
    kind_value = 0,  // literal byte, distance, or code-length symbol
    kind_length = 1,
    kind_end = 2,    // end of block
    kind_link = 3,
    kind_none = 4,   // no code starts with these bits
    kind_bad = 5,    // a code whose symbol the block cannot use (286, 287)
};

constexpr std::uint32_t entry_bits(std::uint32_t e) { return e & 0x1F; }
constexpr std::uint32_t entry_kind_of(std::uint32_t e) { return (e >> 5) & 0x7; }
constexpr std::uint32_t entry_extra(std::uint32_t e) { return (e >> 8) & 0xF; }
constexpr std::uint32_t entry_code_bits(std::uint32_t e) { return (e >> 12) & 0xF; }
constexpr std::uint32_t entry_value(std::uint32_t e) { return e >> 16; }

// The part of an entry that belongs to a symbol (all but the bit counts).
constexpr std::uint32_t symbol_info(std::uint32_t kind, std::uint32_t extra, std::uint32_t value) {
    return (kind << 5) | (extra << 8) | (value << 16);
}

// The entry of a symbol whose code takes len bits.
constexpr std::uint32_t code_entry(std::uint32_t info, std::uint32_t len) {
    return info | (len + entry_extra(info)) | (len << 12);
}

inline constexpr std::uint32_t kNoneEntry = symbol_info(kind_none, 0, 0);

// The canonical walk gives up after this many bits when no code matches.
inline constexpr int kMaxCodeBits = 15;

inline constexpr int kLitRootBits = 10;
inline constexpr int kDistRootBits = 8;
inline constexpr int kCodeLenRootBits = 7;

// Room for the primary part and every sub-table of an accepted code. A
// complete code whose deepest code under one root prefix is k bits past the
// root has at least k + 1 codes under that prefix, which bounds the
// sub-tables by about n / 6 * 32 entries for 288 symbols at 10 root bits and
// n / 8 * 128 for 30 symbols at 8. The builder still checks the room.
inline constexpr int kLitTableSize = (1 << kLitRootBits) + 2048;
inline constexpr int kDistTableSize = (1 << kDistRootBits) + 1024;
inline constexpr int kCodeLenTableSize = 1 << kCodeLenRootBits;

// Which incomplete codes still get a table.
enum class incomplete_codes {
    refused,   // none
    one_bit,   // only a single code of one bit (every length 0 or 1)
    accepted,  // any (the fixed distance code, 30 codes of 5 bits)
};

inline constexpr int kIncompleteKept = 1;
inline constexpr int kIncompleteRefused = 2;

// The most symbols a code can have (the fixed literal/length code).
inline constexpr int kMaxHuffmanSymbols = 288;

// Builds the table of the code given by lengths[0, n) (n at most
// kMaxHuffmanSymbols, each length 0 to 15);
// info[s] is symbol_info() of symbol s. Result: 0 for a complete code or
// one with no codes at all, negative for an over-subscribed code, positive
// for an incomplete one: kIncompleteKept when the policy accepts it,
// kIncompleteRefused when not. The table is filled for 0 and kIncompleteKept;
// otherwise its contents are unspecified.
int build_huffman_table(const std::uint8_t* lengths, int n, const std::uint32_t* info,
                        int root_bits, std::uint32_t* table, int table_size,
                        incomplete_codes policy);

}  // namespace lectern::inflate_detail
