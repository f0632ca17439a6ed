/*
 * Checks inflate_decode against three kinds of answer: streams written bit by bit with their known
 * result, zlib, and a slow decoder kept here that reads one bit at a time. deflate_writer and the
 * helpers around it make streams an encoder would not produce, while zlib_deflate makes ordinary
 * ones that the tests then cut or damage. Calls mostly go through run_inflate, which turns one
 * decode into a value that can be compared. Output counts only when the status is done or fault;
 * with the other statuses zero bytes must be reported. The random tests use fixed seeds and end by
 * checking that enough of the wanted cases came up.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filters/inflate.h"

namespace lectern {
namespace {

using bytes_t = std::vector<std::uint8_t>;

// The answer of one decode, shared by the tested decoder and the reference; out holds just the
// bytes reported as produced, not the whole buffer.
struct decoded {
    inflate_status status;
    std::string out;
    std::int64_t produced;
};

decoded run_inflate(const bytes_t& in, std::int64_t cap) {
    // With a cap of 0 one byte is still allocated, so that out.data() points at real storage; the
    // decoder gets the true cap.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cap > 0 ? cap : 1));
    // A count no decode may report: if produced is left unset, the later comparison fails.
    std::int64_t produced = -7;
    const inflate_status st =
        inflate_decode(in.data(), static_cast<std::int64_t>(in.size()), out.data(), cap, &produced);
    return {st, std::string(out.begin(), out.begin() + (produced > 0 ? produced : 0)), produced};
}

// Gives readable failure messages. Callers wrap one side in std::string, so that the text is
// compared and not two pointers.
const char* status_name(inflate_status s) {
    // There is no default case, so that a compiler can warn when a new status is not handled here.
    switch (s) {
        case inflate_status::done: return "done";
        case inflate_status::fault: return "fault";
        case inflate_status::refused: return "refused";
        case inflate_status::input_ended: return "input_ended";
        case inflate_status::output_full: return "output_full";
    }
    return "?";
}

// Writes DEFLATE bit streams by hand: plain values least significant bit
// first, Huffman codes most significant bit first.
class deflate_writer {
public:
    // Starts with a valid two-byte zlib header. nbits_ stays 0, so the first bit put opens the
    // third byte.
    deflate_writer() : out_{0x78, 0x9C} {}
    deflate_writer& bits(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) put((v >> i) & 1);
        return *this;
    }
    deflate_writer& code(std::uint32_t c, int len) {
        for (int i = len - 1; i >= 0; --i) put((c >> i) & 1);
        return *this;
    }
    // Type 0 is a stored block, 1 fixed codes, 2 dynamic codes; 3 is not defined and is used to
    // provoke a fault.
    deflate_writer& block(bool final_block, int type) { return bits(final_block, 1).bits(type, 2); }
    // A symbol of the fixed literal/length code.
    deflate_writer& fixed(int sym) {
        // The fixed code has four ranges, and the constants are the first code of each. 'a' is 97,
        // so it becomes 0x30 + 97 = 0x91 in 8 bits; end of block, 256, becomes 0 in 7 bits.
        if (sym < 144) return code(0x30 + sym, 8);
        if (sym < 256) return code(0x190 + sym - 144, 9);
        if (sym < 280) return code(sym - 256, 7);
        return code(0xC0 + sym - 280, 8);
    }
    deflate_writer& align() {
        while (nbits_ % 8) put(0);
        return *this;
    }
    // Pads to a byte boundary first, as the data after a stored block's three header bits needs.
    // nbits_ is not advanced: it stays a multiple of 8, so the next put opens a new byte after
    // this one.
    deflate_writer& byte(std::uint8_t b) {
        align();
        out_.push_back(b);
        return *this;
    }
    deflate_writer& text(const std::string& s) {
        for (unsigned char c : s) byte(c);
        return *this;
    }
    // Returns a copy; bits not filled in the last byte are zero.
    bytes_t done() { return out_; }

private:
    void put(int bit) {
        // On a byte boundary a zero byte is added first, so that the OR below has a clean byte to
        // fill from the low end.
        if (nbits_ % 8 == 0) out_.push_back(0);
        out_.back() |= static_cast<std::uint8_t>(bit << (nbits_ % 8));
        ++nbits_;
    }
    bytes_t out_;
    std::uint64_t nbits_ = 0;
};

// Canonical codes for a list of code lengths.
std::vector<std::uint32_t> canonical(const std::vector<int>& lengths) {
    int count[16] = {};
    for (int l : lengths) ++count[l];
    // Symbols without a code must not shift the first code of length 1.
    count[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t c = 0;
    // next[len] becomes the lowest code of each length. Lengths {1, 2, 2} give next[1] = 0 and
    // next[2] = (0 + 1) << 1 = 2, so the codes are 0, 10 and 11 in binary.
    for (int len = 1; len < 16; ++len) next[len] = c = (c + count[len - 1]) << 1;
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    return codes;
}

// A code-length code that can send all 19 symbols: 0 to 12 with four bits,
// 13 to 18 with five (complete).
std::vector<int> full_code_len_lengths() {
    std::vector<int> l(19);
    // 13 codes of four bits and 6 of five fill the code exactly: 26/32 + 6/32 = 1.
    for (int s = 0; s < 19; ++s) l[s] = s < 13 ? 4 : 5;
    return l;
}

// The order in which a dynamic header sends the lengths of the code-length code; the writer and
// the reference decoder share it.
const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A dynamic block header: counts, the code-length code and then the given
// code-length symbols, each with its extra bits {symbol, extra, extra_bits}.
struct cl_step {
    int sym;
    int extra = 0;
    int extra_bits = 0;
};

// Does not check that the steps add up to nlen + ndist lengths, nor that cl_lengths form a proper
// code. The fault tests rely on that to send broken headers. nlen must be at least 257 and ndist
// at least 1.
void dynamic_header(deflate_writer& w, int nlen, int ndist, const std::vector<int>& cl_lengths,
                    const std::vector<cl_step>& steps) {
    // The three counts go out less their minimum: 257, 1 and 4. The full 19 code-length lengths
    // are sent, so the last field is 15.
    w.bits(nlen - 257, 5).bits(ndist - 1, 5).bits(19 - 4, 4);
    for (int i = 0; i < 19; ++i) w.bits(cl_lengths[kOrder[i]], 3);
    const auto codes = canonical(cl_lengths);
    for (const cl_step& s : steps) {
        w.code(codes[s.sym], cl_lengths[s.sym]);
        if (s.extra_bits) w.bits(s.extra, s.extra_bits);
    }
}

// Literal lengths sent as plain code-length symbols, then distance lengths.
std::vector<cl_step> plain_lengths(const std::vector<int>& lit, const std::vector<int>& dist) {
    // Uses no repeat symbols: each length from 0 to 15 is its own code-length symbol and needs no
    // extra bits.
    std::vector<cl_step> steps;
    for (int l : lit) steps.push_back({l});
    for (int l : dist) steps.push_back({l});
    return steps;
}

// Literal/length lengths over 257 symbols with the given non-zero entries.
std::vector<int> lit_lengths(std::initializer_list<std::pair<int, int>> set, int n = 257) {
    // Symbols not named keep length 0, meaning no code. The usual 257 entries end with the
    // end-of-block symbol.
    std::vector<int> l(n);
    for (auto [s, len] : set) l[s] = len;
    return l;
}

// A dynamic final block whose code gives 'a' 1 bit, 'b' and end-of-block 2,
// and one distance code of one bit; writes symbols given by name.
bytes_t dynamic_ab(const std::string& syms, int pad_bits = 32) {
    deflate_writer w;
    w.block(true, 2);
    // The canonical codes are 0 for 'a', 10 for 'b' and 11 for end of block, so "ab." is sent as 0
    // 10 11.
    const auto lit = lit_lengths({{'a', 1}, {'b', 2}, {256, 2}});
    dynamic_header(w, 257, 1, full_code_len_lengths(), plain_lengths(lit, {1}));
    const auto codes = canonical(lit);
    for (char c : syms) {
        // A dot in syms stands for the end-of-block symbol.
        const int s = c == '.' ? 256 : c;
        w.code(codes[s], lit[s]);
    }
    w.bits(0, pad_bits);
    return w.done();
}

// One row of a table test: the input and cap to decode, and the status and bytes that must come
// back. For a status that keeps no output, out is empty.
struct stream_case {
    const char* name;
    bytes_t in;
    std::int64_t cap;
    inflate_status status;
    std::string out;
};

// Runs each row through both entry points, inflate_decode for the exact status and
// inflate_decompress for its plain success or failure.
void check_cases(const std::vector<stream_case>& cases) {
    for (const stream_case& c : cases) {
        const decoded d = run_inflate(c.in, c.cap);
        EXPECT_EQ(status_name(d.status), std::string(status_name(c.status))) << c.name;
        EXPECT_EQ(d.out, c.out) << c.name;
        // Bytes decoded before a fault are kept and counted; a refused, cut or too large stream
        // must report 0.
        const bool kept = c.status == inflate_status::done || c.status == inflate_status::fault;
        EXPECT_EQ(d.produced, kept ? static_cast<std::int64_t>(c.out.size()) : 0) << c.name;
        std::int64_t produced = -7;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(c.cap > 0 ? c.cap : 1));
        // A fault still counts as success here, since its bytes are kept; the other three failures
        // give -1.
        EXPECT_EQ(inflate_decompress(c.in.data(), static_cast<std::int64_t>(c.in.size()),
                                     out.data(), c.cap, &produced),
                  kept ? 0 : -1)
            << c.name;
    }
}

// Writes s as one block of fixed codes, literals only. Returns the writer, so that a caller can go
// on with another block.
deflate_writer& put_fixed(deflate_writer& w, const std::string& s, bool final_block) {
    w.block(final_block, 1);
    for (unsigned char c : s) w.fixed(c);
    return w.fixed(256);
}

// nlen_xor makes the check field: 0xFFFF gives the right complement, another value a wrong one.
// For two bytes the right NLEN is 0xFFFD, while 0xFFFE gives 0xFFFC, one bit off. The length field
// has 16 bits, so s must not exceed 65535 bytes.
deflate_writer& put_stored(deflate_writer& w, const std::string& s, bool final_block,
                           std::uint16_t nlen_xor = 0xFFFF) {
    w.block(final_block, 0);
    const auto n = static_cast<std::uint16_t>(s.size());
    const auto nlen = static_cast<std::uint16_t>(n ^ nlen_xor);
    return w.byte(n & 0xFF).byte(n >> 8).byte(nlen & 0xFF).byte(nlen >> 8).text(s);
}

bytes_t fixed_text(const std::string& s, bool final_block = true) {
    deflate_writer w;
    return put_fixed(w, s, final_block).done();
}

bytes_t stored(const std::string& s, bool final_block) {
    deflate_writer w;
    return put_stored(w, s, final_block).done();
}

TEST(Inflate, HeaderChecks) {
    const bytes_t ok = fixed_text("hi");
    bytes_t bad_check = ok;
    bad_check[1] = 0x00;  // wrong check value: not examined
    bytes_t method9 = ok;
    // The low four bits of the first byte are the method, and only 8 is DEFLATE.
    method9[0] = 0x79;
    bytes_t preset = ok;
    // Bit 5 of the second byte announces a preset dictionary, which the decoder does not take.
    preset[1] |= 0x20;
    bytes_t big_window = ok;
    big_window[0] = 0xF8;  // window size field not examined
    check_cases({
        {"one byte", {0x78}, 16, inflate_status::refused, ""},
        {"empty", {}, 16, inflate_status::refused, ""},
        {"method 9", method9, 16, inflate_status::refused, ""},
        {"preset dictionary", preset, 16, inflate_status::refused, ""},
        {"wrong check value", bad_check, 16, inflate_status::done, "hi"},
        {"window field", big_window, 16, inflate_status::done, "hi"},
        {"header only", {0x78, 0x9C}, 16, inflate_status::input_ended, ""},
    });
    // The cap is 2^30 + 1 and the input just the two header bytes. With a cap of 16 the same input
    // gives input_ended, as the last row above shows, so this refusal must come from the cap. It
    // must also come before any write, as out has only four bytes.
    std::int64_t produced = -1;
    std::uint8_t out[4];
    EXPECT_EQ(inflate_decode(ok.data(), 2, out, 1073741825, &produced), inflate_status::refused);
    EXPECT_EQ(produced, 0);
}

TEST(Inflate, HandMadeStreams) {
    deflate_writer too_far;
    too_far.block(true, 1).fixed('a').fixed(257).code(1, 5).fixed(256);  // length 3, distance 2
    deflate_writer sym286;
    // The fixed code has bit patterns for 286 and 287, but no length belongs to them, so reading
    // one is a fault.
    sym286.block(true, 1).fixed('q').fixed(286).bits(0, 16);
    // Distance symbol 30 exists in no code: the walk reads 15 bits first.
    deflate_writer dist30;
    // The five bits of the code and ten of padding make up the 15 that are read before the walk
    // gives up. Without the padding, as in the next stream, the input ends first and the status
    // changes to input_ended.
    dist30.block(true, 1).fixed('x').fixed(257).code(30, 5).bits(0, 10);
    deflate_writer dist30_short;
    dist30_short.block(true, 1).fixed('x').fixed(257).code(30, 5);
    deflate_writer overlap;  // "ab" then a match of 6 from 2 back: "abababab"
    overlap.block(true, 1).fixed('a').fixed('b').fixed(260).code(1, 5).fixed(256);
    deflate_writer long_match;  // 'z' and 258 copies of it, distance 1
    // Symbol 285 is the longest match, 258 bytes with no extra bits. With the 'z' before it the
    // output is 259 bytes, which the rows use as the exact cap and one too many.
    long_match.block(true, 1).fixed('z').fixed(285).code(0, 5).fixed(256);
    bytes_t with_trailer = fixed_text("end");
    for (int i = 0; i < 8; ++i) with_trailer.push_back(0xFF);

    // Several rows put a good block first to show what becomes of its bytes: "bad NLEN" still
    // returns "ok", while the two cut stored blocks return nothing, although "ok" was already
    // decoded.
    check_cases({
        {"fixed", fixed_text("abc"), 64, inflate_status::done, "abc"},
        {"stored", stored("hello", true), 64, inflate_status::done, "hello"},
        {"stored then fixed", [] { deflate_writer w; put_stored(w, "ab", false); return put_fixed(w, "cd", true).done(); }(),
         64, inflate_status::done, "abcd"},
        {"fixed then stored", [] { deflate_writer w; put_fixed(w, "ab", false); return put_stored(w, "cd", true).done(); }(),
         64, inflate_status::done, "abcd"},
        {"empty stored", stored("", true), 1, inflate_status::done, ""},
        {"block type 3 after a block", [] { deflate_writer w; put_fixed(w, "ab", false); return w.block(true, 3).bits(0, 8).done(); }(),
         64, inflate_status::fault, "ab"},
        {"bad NLEN", [] { deflate_writer w; put_fixed(w, "ok", false); return put_stored(w, "zz", true, 0xFFFE).done(); }(),
         64, inflate_status::fault, "ok"},
        {"stored LEN cut", [] { deflate_writer w; put_fixed(w, "ok", false); return w.block(true, 0).byte(5).byte(0).done(); }(),
         64, inflate_status::input_ended, ""},
        {"stored data cut", [] { deflate_writer w; put_fixed(w, "ok", false);
                                 // LEN is 5 and its complement 0xFFFA is right, so the block
                                 // header passes; then only three of the five bytes follow.
                                 return w.block(true, 0).byte(5).byte(0).byte(0xFA).byte(0xFF).text("abc").done(); }(),
         64, inflate_status::input_ended, ""},
        {"stored does not fit", stored("hello", true), 4, inflate_status::output_full, ""},
        {"distance too far", too_far.done(), 64, inflate_status::fault, "a"},
        {"symbol 286", sym286.done(), 64, inflate_status::fault, "q"},
        {"distance symbol 30", dist30.done(), 64, inflate_status::fault, "x"},
        {"distance symbol 30 near the end", dist30_short.done(), 64, inflate_status::input_ended, ""},
        {"overlapping match", overlap.done(), 64, inflate_status::done, "abababab"},
        {"longest match", long_match.done(), 259, inflate_status::done, std::string(259, 'z')},
        {"match one byte short", long_match.done(), 258, inflate_status::output_full, ""},
        {"exact capacity", fixed_text("abc"), 3, inflate_status::done, "abc"},
        {"one byte short", fixed_text("abc"), 2, inflate_status::output_full, ""},
        {"zero capacity", fixed_text("a"), 0, inflate_status::output_full, ""},
        {"no end-of-block code", deflate_writer().block(true, 1).fixed('a').fixed('b').done(), 64,
         inflate_status::input_ended, ""},
        {"trailing bytes ignored", with_trailer, 64, inflate_status::done, "end"},
        {"non-final block then nothing", fixed_text("ab", false), 64, inflate_status::input_ended, ""},
    });
}

TEST(Inflate, DynamicHeaderFaults) {
    const auto cl = full_code_len_lengths();
    const auto good_lit = lit_lengths({{'a', 1}, {'b', 2}, {256, 2}});
    // Writes a header and 32 zero bits after it, so that a broken header is met as a fault and not
    // as the end of the input.
    auto header = [](int nlen, int ndist, const std::vector<int>& cl_lengths,
                     const std::vector<cl_step>& steps) {
        deflate_writer w;
        w.block(true, 2);
        dynamic_header(w, nlen, ndist, cl_lengths, steps);
        w.bits(0, 32);
        return w.done();
    };
    std::vector<int> incomplete_cl = cl;
    // Without the code of symbol 18 the sum is 26/32 + 5/32 = 31/32, one short of complete.
    incomplete_cl[18] = 0;
    std::vector<int> oversubscribed_cl = cl;
    // Three bits instead of five raise the sum to 26/32 + 5/32 + 4/32 = 35/32, more than a code
    // can hold.
    oversubscribed_cl[18] = 3;
    std::vector<int> no_cl(19, 0);
    // Literal codes: over-subscribed (three of one bit), incomplete (two of
    // two bits), no end-of-block code.
    const auto over_lit = lit_lengths({{'a', 1}, {'b', 1}, {256, 1}});
    const auto incomplete_lit = lit_lengths({{'a', 2}, {256, 2}});
    const auto no_eob = lit_lengths({{'a', 1}, {'b', 1}});
    // 257 + 1 lengths: eighteen zeros (18/7), a zero repeat reaching to 258
    // and beyond.
    std::vector<cl_step> past_end = {{18, 127, 7}, {18, 127, 7}, {17, 7, 3}};
    deflate_writer nlen287;
    // The first field is 30, so 257 + 30 = 287 literal/length codes, one above the limit of 286.
    nlen287.block(true, 2).bits(30, 5).bits(0, 5).bits(15, 4).bits(0, 32);
    deflate_writer ndist31;
    // The second field is 30, so 30 + 1 = 31 distance codes, one above the limit of 30.
    ndist31.block(true, 2).bits(0, 5).bits(30, 5).bits(15, 4).bits(0, 32);

    auto cut = [](bytes_t b, std::size_t n) {
        b.resize(n);
        return b;
    };
    // Only end-of-block has a code (one bit, "0"); the bit given follows it.
    auto one_bit_lit = [&](int first_bit, int pad = 32) {
        // A code with a single one-bit symbol is incomplete but accepted, so a first bit of 0 ends
        // the block at once. A 1 matches nothing: with padding the walk reaches 15 bits and
        // faults, without it the input ends first.
        deflate_writer w;
        w.block(true, 2);
        dynamic_header(w, 257, 1, cl, plain_lengths(lit_lengths({{256, 1}}), {0}));
        w.bits(first_bit, 1).bits(0, pad);
        return w.done();
    };
    // A distance code with no codes at all is accepted until a match needs it.
    bytes_t empty_dist_used;
    {
        deflate_writer w;
        w.block(true, 2);
        // The codes are 0 for 'a', 10 for end of block and 11 for length symbol 257. The stream
        // sends 'a' and then a match, whose distance no code can give, so the fault comes after
        // one byte of output.
        const auto lit = lit_lengths({{'a', 1}, {256, 2}, {257, 2}}, 258);
        dynamic_header(w, 258, 1, cl, plain_lengths(lit, {0}));
        const auto codes = canonical(lit);
        w.code(codes['a'], 1).code(codes[257], 2).bits(0, 32);
        empty_dist_used = w.done();
    }
    // In "repeat past the end" the first step gives 11 + 127 = 138 zeros and the second would
    // reach 276, beyond the 258 lengths announced. "header cut" keeps 48 bits after the zlib
    // header, which ends inside the code-length lengths, as these run from bit 17 to bit 74.
    check_cases({
        {"good", dynamic_ab("abba."), 64, inflate_status::done, "abba"},
        {"287 literal codes", nlen287.done(), 64, inflate_status::fault, ""},
        {"31 distance codes", ndist31.done(), 64, inflate_status::fault, ""},
        {"incomplete code-length code", header(257, 1, incomplete_cl, {}), 64, inflate_status::fault, ""},
        {"over-subscribed code-length code", header(257, 1, oversubscribed_cl, {}), 64, inflate_status::fault, ""},
        {"empty code-length code", header(257, 1, no_cl, {}), 64, inflate_status::fault, ""},
        {"repeat with no previous length", header(257, 1, cl, {{16, 0, 2}}), 64, inflate_status::fault, ""},
        {"repeat past the end", header(257, 1, cl, past_end), 64, inflate_status::fault, ""},
        {"no end-of-block length", header(257, 1, cl, plain_lengths(no_eob, {1})), 64, inflate_status::fault, ""},
        {"over-subscribed literal code", header(257, 1, cl, plain_lengths(over_lit, {1})), 64, inflate_status::fault, ""},
        {"incomplete literal code", header(257, 1, cl, plain_lengths(incomplete_lit, {1})), 64, inflate_status::fault, ""},
        {"incomplete distance code", header(257, 2, cl, plain_lengths(good_lit, {2, 2})), 64, inflate_status::fault, ""},
        {"over-subscribed distance code", header(257, 3, cl, plain_lengths(good_lit, {1, 1, 1})), 64, inflate_status::fault, ""},
        {"header cut", cut(dynamic_ab("ab."), 8), 64, inflate_status::input_ended, ""},
        {"one-bit literal code", one_bit_lit(0), 64, inflate_status::done, ""},
        {"no code within 15 bits", one_bit_lit(1), 64, inflate_status::fault, ""},
        {"no code, fewer than 15 bits left", one_bit_lit(1, 0), 64, inflate_status::input_ended, ""},
        {"empty distance code, used", empty_dist_used, 64, inflate_status::fault, "a"},
    });
}

// zlib as the oracle ---------------------------------------------------

struct zlib_params {
    int level;
    int strategy;
    // 15 bits mean a window of 32 KiB, the largest DEFLATE allows, and 8 is zlib's default memory
    // level.
    int window_bits = 15;
    int mem_level = 8;
    std::size_t flush_every = 0;  // Z_FULL_FLUSH after this many input bytes (0: never)
};

// Compresses raw in memory with the given settings into a full zlib stream with header and
// Adler-32 trailer. With flush_every set, the input is fed in pieces with a full flush after each
// but the last.
bytes_t zlib_deflate(const std::string& raw, const zlib_params& p) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, p.level, Z_DEFLATED, p.window_bits, p.mem_level, p.strategy), Z_OK);
    // deflateBound covers a single deflate call that finishes the stream; each flush adds some
    // bytes, hence the extra room that grows with the input.
    bytes_t out(deflateBound(&z, raw.size()) + 64 + raw.size() / 8);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    std::size_t at = 0;
    // Without flushes one step is longer than the input, so a single turn takes it all.
    const std::size_t step = p.flush_every ? p.flush_every : raw.size() + 1;
    // The body runs once even for empty input, since the stream must still be finished.
    do {
        const std::size_t n = std::min(step, raw.size() - at);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + at));
        z.avail_in = static_cast<uInt>(n);
        at += n;
        const int r = deflate(&z, at == raw.size() ? Z_FINISH : Z_FULL_FLUSH);
        EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END);
    } while (at < raw.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// How zlib sees the DEFLATE data of a (possibly damaged) stream when given
// cap bytes of output. Raw mode: the header and the trailer are not zlib's
// business here.
struct zlib_view {
    // What a caller may expect follows from the kind; unclear means that zlib's answer allows no
    // firm expectation, and such a case is passed over.
    enum { complete, bad_data, needs_input, needs_output, unclear } kind;
    std::string out;
};

// Needs at least the two header bytes in the input, as they are skipped without a look.
zlib_view zlib_inflate(const bytes_t& in, std::size_t cap) {
    z_stream z{};
    // A negative window size asks zlib for raw DEFLATE, so it checks neither header nor Adler-32,
    // just as the tested decoder does not.
    inflateInit2(&z, -15);
    std::string out(cap, '\0');
    z.next_in = const_cast<Bytef*>(in.data() + 2);
    z.avail_in = static_cast<uInt>(in.size() - 2);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(cap);
    const int r = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    const bool in_left = z.avail_in > 0;
    const bool out_left = z.avail_out > 0;
    inflateEnd(&z);
    if (r == Z_STREAM_END) return {zlib_view::complete, out};
    if (r == Z_DATA_ERROR) return {zlib_view::bad_data, out};
    // Z_BUF_ERROR alone does not say which side ran out, so what is left over decides. When both
    // are used up at once, the answer stays unclear.
    if (r == Z_BUF_ERROR && !in_left && out_left) return {zlib_view::needs_input, out};
    if (r == Z_BUF_ERROR && in_left && !out_left) return {zlib_view::needs_output, out};
    return {zlib_view::unclear, out};
}

// Inputs of the kinds a PDF holds: binary noise, text, long runs, and text
// with noise mixed in.
std::string sample(int kind, std::size_t n, std::mt19937& rng) {
    static const char* words[] = {"the ", "stream ", "of ", "text ", "BT ", "/F1 ", "12 ",
                                  "Tf ", "(Hello) ", "Tj\n", "ET\n", "0.5 ", "page "};
    std::string s;
    s.reserve(n);
    // Pieces may run past n; the resize at the end cuts the surplus. Size 0 skips the loop and
    // gives an empty string.
    while (s.size() < n) {
        switch (kind) {
            case 0: s.push_back(static_cast<char>(rng())); break;
            case 1: s += words[rng() % 13]; break;
            // Runs of 1 to 600 equal bytes out of three letters, which call for long matches at
            // distance 1.
            case 2: s.append(1 + rng() % 600, static_cast<char>('a' + rng() % 3)); break;
            default:
                s += words[rng() % 13];
                if (rng() % 4 == 0) s.push_back(static_cast<char>(rng()));
        }
    }
    s.resize(n);
    return s;
}

// 53 settings: ten levels with five strategies each, and three with an unusual window, memory
// level or flush distance.
std::vector<zlib_params> all_params() {
    std::vector<zlib_params> ps;
    for (int level = 0; level <= 9; ++level)
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED})
            ps.push_back({level, strategy});
    ps.push_back({6, Z_DEFAULT_STRATEGY, 9, 1});  // small window, small blocks
    ps.push_back({1, Z_DEFAULT_STRATEGY, 15, 8, 1000});  // flushes: empty stored blocks
    ps.push_back({9, Z_DEFAULT_STRATEGY, 15, 9, 4093});
    return ps;
}

TEST(InflateVsZlib, SameBytesForEveryLevelAndStrategy) {
    std::mt19937 rng(20261222);
    const std::size_t sizes[] = {0, 1, 17, 1000, 40000, 200000};
    for (int kind = 0; kind < 4; ++kind) {
        for (std::size_t n : sizes) {
            const std::string raw = sample(kind, n, rng);
            for (const zlib_params& p : all_params()) {
                const bytes_t z = zlib_deflate(raw, p);
                const std::string row = "kind " + std::to_string(kind) + " size " + std::to_string(n) +
                                        " level " + std::to_string(p.level) + " strategy " +
                                        std::to_string(p.strategy) + " window " + std::to_string(p.window_bits) +
                                        " flush " + std::to_string(p.flush_every);
                // The cap is exactly the raw size, so a decoder that wants spare room at the end
                // fails here.
                const std::int64_t cap = static_cast<std::int64_t>(n);
                const decoded d = run_inflate(z, cap);
                ASSERT_EQ(status_name(d.status), std::string("done")) << row;
                ASSERT_TRUE(d.out == raw) << row;
                // Without the Adler-32 trailer the data is still complete.
                const bytes_t bare(z.begin(), z.end() - 4);
                ASSERT_EQ(status_name(run_inflate(bare, cap).status), std::string("done")) << row;
                // One byte less must give output_full; empty input has no smaller cap to try.
                if (n > 0)
                    ASSERT_EQ(status_name(run_inflate(z, cap - 1).status), std::string("output_full")) << row;
            }
        }
    }
}

TEST(InflateVsZlib, DamagedStreamsFollowTheRules) {
    std::mt19937 rng(7);
    int faults_seen = 0;
    for (int kind = 0; kind < 4; ++kind) {
        for (std::size_t n : {300u, 5000u, 70000u}) {
            const std::string raw = sample(kind, n, rng);
            for (const zlib_params& p : {zlib_params{6, Z_DEFAULT_STRATEGY}, zlib_params{1, Z_FIXED},
                                         zlib_params{9, Z_HUFFMAN_ONLY}, zlib_params{0, Z_DEFAULT_STRATEGY}}) {
                const bytes_t z = zlib_deflate(raw, p);
                const std::string row = "kind " + std::to_string(kind) + " size " + std::to_string(n) +
                                        " level " + std::to_string(p.level);
                // Cut short: nothing, unless only the trailer was cut.
                for (int t = 0; t < 24; ++t) {
                    // at is the number of bytes kept, from 0 up to one less than the whole stream.
                    const std::size_t at = rng() % z.size();
                    const bytes_t cut(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(at));
                    const decoded d = run_inflate(cut, static_cast<std::int64_t>(n) + 1);
                    // True when the cut loses DEFLATE data and not just trailer. In a stream of
                    // 100 bytes the data ends at 96: keeping 95 must fail, while keeping 96 must
                    // still give done.
                    if (at + 4 <= z.size() - 1) {
                        ASSERT_EQ(status_name(d.status), std::string(at < 2 ? "refused" : "input_ended"))
                            << row << " cut at " << at;
                    } else {
                        ASSERT_EQ(status_name(d.status), std::string("done")) << row << " cut at " << at;
                    }
                }
                // Damaged bytes: the rules give what zlib gives.
                for (int t = 0; t < 40; ++t) {
                    bytes_t bad = z;
                    // Damage starts at the third byte, because zlib_inflate skips the header and
                    // could not say what a damaged one means. The XOR value is 1 to 255, so each
                    // single hit changes its byte.
                    const int flips = 1 + static_cast<int>(rng() % 3);
                    for (int f = 0; f < flips; ++f)
                        bad[2 + rng() % (bad.size() - 2)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
                    // Damaged data may decode to more than the original, so the cap leaves
                    // generous room; a stream that outgrows even this is compared as needs_output.
                    const std::size_t cap = 2 * n + 1024;
                    const zlib_view zv = zlib_inflate(bad, cap);
                    const decoded d = run_inflate(bad, static_cast<std::int64_t>(cap));
                    const std::string damaged = row + " damage " + std::to_string(t);
                    switch (zv.kind) {
                        case zlib_view::complete:
                            // This includes damage to the trailer alone, as neither side checks
                            // the Adler-32.
                            ASSERT_EQ(status_name(d.status), std::string("done")) << damaged;
                            ASSERT_TRUE(d.out == zv.out) << damaged;
                            break;
                        case zlib_view::bad_data:
                            ++faults_seen;
                            ASSERT_EQ(status_name(d.status), std::string("fault")) << damaged;
                            // The bytes before the fault must match zlib's exactly, so both must
                            // notice it at the same symbol.
                            ASSERT_TRUE(d.out == zv.out) << damaged;
                            break;
                        case zlib_view::needs_input:
                            ASSERT_EQ(status_name(d.status), std::string("input_ended")) << damaged;
                            break;
                        case zlib_view::needs_output:
                            ASSERT_EQ(status_name(d.status), std::string("output_full")) << damaged;
                            break;
                        case zlib_view::unclear: break;
                    }
                }
            }
        }
    }
    // Without this, a change of seed or sizes could leave the fault branch almost untried and the
    // test would still pass.
    EXPECT_GT(faults_seen, 100);
}

// A reference decoder, written as plainly as the format is described: one
// bit at a time, bytes fetched only when a bit is needed, codes found by
// walking the per-length counts. The table-driven decoder must agree with it
// on every input, including where faults and the input's end are noticed.
class reference_inflate {
public:
    // Thrown wherever a bit or byte is missing and caught in run, so that no step needs its own
    // check for the end of the input.
    struct input_end {};

    // The input is held by reference and must outlive the object. An object is good for one run,
    // as position and output are not reset.
    reference_inflate(const bytes_t& in, std::size_t cap) : in_(in), cap_(cap) {}

    decoded run() {
        // Looks only at the method and the preset dictionary bit; the window size and the header's
        // check value are not examined.
        if (in_.size() < 2 || (in_[0] & 0x0F) != 8 || (in_[1] & 0x20))
            return {inflate_status::refused, "", 0};
        pos_ = 2;
        inflate_status st;
        try {
            st = blocks();
        } catch (const input_end&) {
            st = inflate_status::input_ended;
        }
        if (st == inflate_status::done || st == inflate_status::fault)
            return {st, out_, static_cast<std::int64_t>(out_.size())};
        // Output made before the input ended or the room ran out is dropped, so the reported count
        // is 0.
        return {st, "", 0};
    }

private:
    // count has the number of codes per length, symbol the coded symbols in canonical order. 288
    // entries suffice for the largest alphabet, the fixed literal/length code.
    struct huffman {
        int count[16] = {};
        int symbol[288] = {};
    };

    // Takes a new byte only when the last one is used up, so the end of the input is noticed at
    // the exact bit that is missing.
    int bit() {
        if (cnt_ == 0) {
            if (pos_ >= in_.size()) throw input_end{};
            buf_ = in_[pos_++];
            cnt_ = 8;
        }
        const int b = buf_ & 1;
        buf_ >>= 1;
        --cnt_;
        return b;
    }
    int bits(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) v |= bit() << i;
        return v;
    }
    // Returns 0 for a complete or empty code, a positive number for an incomplete one and a
    // negative one when over-subscribed. An incomplete code is still fully set up, so callers may
    // choose to accept it; after a negative result symbol is not filled.
    static int construct(huffman& h, const int* lengths, int n) {
        for (int& c : h.count) c = 0;
        for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
        // An empty code counts as good here. Decoding with it later matches nothing and returns -1
        // after 15 bits.
        if (h.count[0] == n) return 0;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left = left * 2 - h.count[len];
            if (left < 0) return left;
        }
        int offs[16] = {};
        // offs[len] is where the symbols of that length start. Lengths {2, 1, 2} give offs[1] = 0
        // and offs[2] = 1, so symbol becomes {1, 0, 2}.
        for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.count[len];
        for (int s = 0; s < n; ++s)
            if (lengths[s]) h.symbol[offs[lengths[s]]++] = s;
        return left;
    }
    // Reads until a code matches. When none does, 15 bits are used up before -1 comes back, so a
    // shorter rest of input ends as input_ended and not as a fault.
    int decode(const huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= bit();
            const int count = h.count[len];
            // first is the lowest code of this length, index the number of shorter codes. For the
            // code lengths {2, 1, 2}, bits 1 and 0 give code 2 at length 2 with first 2 and index
            // 1: symbol[1], which is 0.
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }
    // Decodes one block's symbols until end of block, a fault or a full output. done here means
    // the end of the block, not of the stream.
    inflate_status codes(const huffman& lit, const huffman& dist) {
        for (;;) {
            const int sym = decode(lit);
            if (sym < 0) return inflate_status::fault;
            if (sym < 256) {
                // Room is checked only when a byte is about to be stored, so output that fills the
                // cap exactly still reaches end of block and gives done.
                if (out_.size() >= cap_) return inflate_status::output_full;
                out_.push_back(static_cast<char>(sym));
                continue;
            }
            if (sym == 256) return inflate_status::done;
            if (sym > 285) return inflate_status::fault;
            // Base length and number of extra bits, indexed by symbol less 257. Symbol 266 has
            // base 13 and one extra bit, so it stands for 13 or 14.
            static const int lbase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
            static const int lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
            // The same for distances: symbol 4 has base 5 and one extra bit, so 5 or 6. Symbols 30
            // and 31 have no entry; the codes built here have at most 30 symbols, so decode cannot
            // return them.
            static const int dbase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                          257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145,
                                          8193, 12289, 16385, 24577};
            static const int dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
            // The bits come in a fixed order: length symbol, its extra bits, distance symbol, its
            // extra bits. Reading them in another order would garble the rest of the stream.
            const int len = lbase[sym - 257] + bits(lext[sym - 257]);
            const int dsym = decode(dist);
            if (dsym < 0) return inflate_status::fault;
            const std::size_t d = static_cast<std::size_t>(dbase[dsym] + bits(dext[dsym]));
            // A distance beyond the start of the output is tested before the room, so a match with
            // both troubles is a fault and not output_full.
            if (d > out_.size()) return inflate_status::fault;
            if (out_.size() + static_cast<std::size_t>(len) > cap_) return inflate_status::output_full;
            // Copies byte by byte because source and target may overlap: with distance 1 the byte
            // just added is the next one read. out_.size() grows with each turn, which moves the
            // source along.
            for (int k = 0; k < len; ++k) out_.push_back(out_[out_.size() - d]);
        }
    }
    inflate_status stored() {
        // A stored block starts at the next byte boundary. bit() fetches one byte at a time, so
        // dropping the rest of it leaves pos_ exactly at LEN.
        buf_ = 0;
        cnt_ = 0;
        if (in_.size() - pos_ < 4) throw input_end{};
        const std::size_t n = in_[pos_] | (in_[pos_ + 1] << 8);
        const std::size_t nn = in_[pos_ + 2] | (in_[pos_ + 3] << 8);
        pos_ += 4;
        // The order of these checks settles which status wins: a wrong NLEN is a fault even if the
        // data is cut, and cut data gives input_ended even if it would not fit.
        if (nn != (~n & 0xFFFF)) return inflate_status::fault;
        if (in_.size() - pos_ < n) throw input_end{};
        // The whole block must fit before any of it is copied. The subtraction cannot wrap, since
        // out_ never grows past cap_.
        if (cap_ - out_.size() < n) return inflate_status::output_full;
        out_.append(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                    in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return inflate_status::done;
    }
    inflate_status dynamic() {
        // The declarators are evaluated from left to right, so the three fields are read in stream
        // order. They must not become arguments of one call, where the order is not fixed.
        const int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
        if (nlen > 286 || ndist > 30) return inflate_status::fault;
        // Holds both sets of lengths in a row: at most 286 + 30 = 316.
        int lengths[320] = {};
        for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = bits(3);
        huffman cl, lit, dist;
        // This code must be complete. An empty one passes with 0 and then fails at the first
        // decode below.
        if (construct(cl, lengths, 19) != 0) return inflate_status::fault;
        // The array is reused for the real lengths from here on. cl no longer needs the old
        // values, and at least 258 entries are written, so none of them remain.
        int index = 0;
        while (index < nlen + ndist) {
            int sym = decode(cl);
            if (sym < 0) return inflate_status::fault;
            if (sym < 16) {
                lengths[index++] = sym;
                continue;
            }
            // sym turns from symbol into repeat count: 16 repeats the previous length 3 to 6
            // times, 17 gives 3 to 10 zeros and 18 gives 11 to 138. rep stays 0 for the last two.
            int rep = 0;
            if (sym == 16) {
                if (index == 0) return inflate_status::fault;
                // The previous length may be the last literal length while the repeat runs on into
                // the distance lengths; both form one sequence.
                rep = lengths[index - 1];
                sym = 3 + bits(2);
            } else if (sym == 17) {
                sym = 3 + bits(3);
            } else {
                sym = 11 + bits(7);
            }
            if (index + sym > nlen + ndist) return inflate_status::fault;
            while (sym--) lengths[index++] = rep;
        }
        // Without an end-of-block code the block could never end, so this is refused before any
        // symbol is decoded.
        if (lengths[256] == 0) return inflate_status::fault;
        int err = construct(lit, lengths, nlen);
        // An incomplete code passes only if no length exceeds 1, which leaves a single one-bit
        // code. With 257 lengths and just symbol 256 coded, count[0] + count[1] is 256 + 1 = 257,
        // and the block is accepted.
        if (err < 0 || (err > 0 && nlen != lit.count[0] + lit.count[1])) return inflate_status::fault;
        err = construct(dist, lengths + nlen, ndist);
        if (err < 0 || (err > 0 && ndist != dist.count[0] + dist.count[1])) return inflate_status::fault;
        return codes(lit, dist);
    }
    inflate_status blocks() {
        for (;;) {
            const int last = bit();
            const int type = bits(2);
            inflate_status st;
            if (type == 0) {
                st = stored();
            } else if (type == 1) {
                int lengths[288];
                for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
                huffman lit, dist;
                construct(lit, lengths, 288);
                // The array can be overwritten because lit is already built. Thirty five-bit codes
                // fill only 30 of 32 places, so the result is incomplete and not checked; the
                // patterns of 30 and 31 match nothing and end as a fault.
                for (int s = 0; s < 30; ++s) lengths[s] = 5;
                construct(dist, lengths, 30);
                st = codes(lit, dist);
            } else if (type == 2) {
                st = dynamic();
            } else {
                return inflate_status::fault;
            }
            // Only a finished block that is not the last leads to another turn; any other status
            // ends the decode.
            if (st != inflate_status::done || last) return st;
        }
    }

    const bytes_t& in_;
    std::size_t cap_;
    // The next byte not yet fetched.
    std::size_t pos_ = 0;
    // The unread bits of the last fetched byte, the next one lowest; cnt_ says how many are left.
    int buf_ = 0;
    int cnt_ = 0;
    std::string out_;
};

// Returns the reference's status, so that callers can count which cases came up. It uses EXPECT
// checks and does not stop the test; loops over many inputs look at HasFailure themselves.
inflate_status expect_same_as_reference(const bytes_t& in, std::size_t cap, const std::string& row) {
    const decoded want = reference_inflate(in, cap).run();
    const decoded got = run_inflate(in, static_cast<std::int64_t>(cap));
    EXPECT_EQ(status_name(got.status), std::string(status_name(want.status))) << row;
    EXPECT_EQ(got.produced, want.produced) << row;
    EXPECT_TRUE(got.out == want.out) << row;
    return want.status;
}

TEST(InflateVsReference, DamagedCutAndRandomInputs) {
    std::mt19937 rng(99);
    std::vector<bytes_t> seeds;
    for (int kind = 0; kind < 4; ++kind)
        for (const zlib_params& p : {zlib_params{6, Z_DEFAULT_STRATEGY}, zlib_params{1, Z_FIXED},
                                     zlib_params{9, Z_RLE}, zlib_params{0, Z_DEFAULT_STRATEGY},
                                     zlib_params{4, Z_HUFFMAN_ONLY, 9, 1}})
            seeds.push_back(zlib_deflate(sample(kind, 200 + rng() % 3000, rng), p));
    // Indexed by the status value, so it relies on the five statuses being numbered 0 to 4.
    int seen[5] = {};
    for (int t = 0; t < 20000; ++t) {
        bytes_t in = seeds[rng() % seeds.size()];
        // 0 flips bytes, 1 flips and cuts, 2 only cuts, and 3 replaces everything after the header
        // by noise.
        const int what = static_cast<int>(rng() % 4);
        if (what <= 1) {  // flipped bytes
            for (int f = 1 + static_cast<int>(rng() % 4); f > 0; --f)
                in[2 + rng() % (in.size() - 2)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        }
        // The new size lies between 2 and the old size, so the header stays and now and then
        // nothing is lost.
        if (what >= 1) in.resize(2 + rng() % (in.size() - 1));  // cut, perhaps inside the last bits
        if (what == 3) {  // noise after a valid header, often a dynamic-block prefix
            in.assign(2 + rng() % 64, 0);
            in[0] = 0x78;
            in[1] = 0x9C;
            for (std::size_t k = 2; k < in.size(); ++k) in[k] = static_cast<std::uint8_t>(rng());
            // The lowest bit of this byte is the final flag and the next two are the type.
            // Clearing both and setting the upper one gives type 2, a dynamic block.
            if (rng() % 2) in[2] = static_cast<std::uint8_t>((in[2] & ~6u) | 4u);  // dynamic
        }
        // A third of the cases get fewer than 64 bytes of room, so that output_full comes up
        // often.
        const std::size_t cap = rng() % 3 == 0 ? rng() % 64 : 8192;
        ++seen[static_cast<int>(expect_same_as_reference(in, cap, "case " + std::to_string(t)))];
        if (HasFailure()) return;
    }
    // Each status must have come up more than 100 times, except refused: the headers stay valid
    // throughout, and -1 lets a count of 0 pass.
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(seen[k], k == static_cast<int>(inflate_status::refused) ? -1 : 100)
            << status_name(static_cast<inflate_status>(k));
}

// Code lengths that reach the longest codes and extra bits. Literal/length:
// 'a' to 'h' 1 to 8 bits, 'x', 'y' and 'z' 10, 'j' to 'm' 11 to 14, end of
// block and length symbol 284 (5 extra bits) 15. Distance: symbols 0 to 13
// take 1 to 14 bits, 28 and 29 (13 extra bits) 15.
struct code_lengths {
    std::vector<int> lit, dist;
};

code_lengths longest_code_lengths() {
    // Both codes are complete. For literals, 'a' to 'h' leave 4/1024; 'x', 'y' and 'z' take
    // 3/1024, and 'j' to 'm' with the two 15-bit codes fill the last 1/1024 exactly. Changing one
    // length means making up for it elsewhere.
    code_lengths c{std::vector<int>(286), std::vector<int>(30)};
    for (int k = 0; k < 8; ++k) c.lit['a' + k] = 1 + k;
    c.lit['x'] = c.lit['y'] = c.lit['z'] = 10;
    for (int k = 0; k < 4; ++k) c.lit['j' + k] = 11 + k;
    c.lit[256] = c.lit[284] = 15;
    for (int k = 0; k <= 13; ++k) c.dist[k] = 1 + k;
    c.dist[28] = c.dist[29] = 15;
    return c;
}

// Literals of the longest root codes (10 bits) right before a match that
// takes 48 bits: the decoder must not run out of bits between symbols,
// whatever the bits left over from the last refill. Each round shifts the
// alignment by one bit.
TEST(InflateVsReference, LongestCodesAroundLiterals) {
    const auto [lit, dist] = longest_code_lengths();
    const auto lit_codes = canonical(lit);
    const auto dist_codes = canonical(dist);

    deflate_writer w;
    w.block(true, 2);
    dynamic_header(w, 286, 30, full_code_len_lengths(), plain_lengths(lit, dist));
    const auto put_lit = [&](int sym) { w.code(lit_codes[sym], lit[sym]); };
    // Length symbol 284 starts at 227, so an extra of 30 means 257 bytes. Extra distance bits are
    // written for symbol 29 only, so other distance symbols passed here must have none, as 0 does.
    const auto put_match = [&](int extra, int dist_sym, int dist_extra) {
        put_lit(284);
        w.bits(extra, 5);
        w.code(dist_codes[dist_sym], dist[dist_sym]);
        if (dist_sym == 29) w.bits(dist_extra, 13);
    };
    std::string want = "a";
    put_lit('a');
    for (int k = 0; k < 120; ++k) put_match(30, 0, 0);  // 257 bytes from 1 back
    want.append(120 * 257, 'a');
    for (int round = 0; round < 64; ++round) {
        for (int k = 0; k < round % 7; ++k) {
            put_lit('a');
            want += 'a';
        }
        put_lit('x');
        put_lit('y');
        want += "xy";
        // Symbol 29 starts at distance 24577. The last round reaches back 24577 + 63 * 97 = 30688
        // bytes, still within the 30841 written before the first round and the 32768 of the
        // window.
        const int back = 24577 + round * 97;
        put_match(30, 29, back - 24577);
        // Builds the expected bytes one at a time; want grows with each turn, so the fixed
        // distance back moves along with it.
        for (int k = 0; k < 257; ++k) want += want[want.size() - static_cast<std::size_t>(back)];
    }
    put_lit(256);
    const bytes_t in = w.bits(0, 7).done();

    const decoded d = run_inflate(in, static_cast<std::int64_t>(want.size()));
    ASSERT_EQ(status_name(d.status), std::string("done"));
    EXPECT_TRUE(d.out == want);
    // zlib reads the same stream, which shows that the hand-made codes and distances are valid and
    // not just accepted by both decoders here.
    const zlib_view zv = zlib_inflate(in, want.size());
    EXPECT_EQ(zv.kind, zlib_view::complete);
    EXPECT_TRUE(zv.out == want);
    // Cut anywhere, or short of room anywhere, it ends as the reference does.
    for (std::size_t at = 2; at < in.size(); at += 3)
        expect_same_as_reference(bytes_t(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at)), want.size(),
                                 "cut at " + std::to_string(at));
    // The step grows with the cap, giving 0, 1, 2, 3, 5, 7 and so on: dense near zero, and few
    // enough runs for an output of this size.
    for (std::size_t cap = 0; cap < want.size(); cap += 1 + cap / 3)
        expect_same_as_reference(in, cap, "cap " + std::to_string(cap));
}

// The last bytes of the input are fetched one by one, with nothing beyond
// the bits counted: there every code must be read with the bits it needs
// already fetched. Random tails of short and long literals and matches of
// the longest codes and extra bits, ending a few bits after the end of the
// block, put every bit count in front of every kind of code there.
TEST(InflateVsReference, LongestCodesInTheLastBytes) {
    const auto [lit, dist] = longest_code_lengths();
    const auto lit_codes = canonical(lit);
    const auto dist_codes = canonical(dist);
    const std::string literals = "abcdefghjklmxyz";

    std::mt19937 rng(7);
    int cuts = 0;
    for (int t = 0; t < 400; ++t) {
        deflate_writer w;
        w.block(true, 2);
        dynamic_header(w, 286, 30, full_code_len_lengths(), plain_lengths(lit, dist));
        const auto put_lit = [&](int sym) { w.code(lit_codes[sym], lit[sym]); };
        // A window of 120 * 257 + 1 bytes for the farthest distances.
        put_lit('a');
        for (int k = 0; k < 120; ++k) {
            put_lit(284);
            w.bits(30, 5);
            w.code(dist_codes[0], dist[0]);
        }
        for (int n = 1 + static_cast<int>(rng() % 12); n > 0; --n) {
            if (rng() % 3 == 0) {
                put_lit(284);
                w.bits(rng() % 32, 5);
                w.code(dist_codes[29], dist[29]);
                // The farthest distance is 24577 + 5999 = 30576, which the 30841 bytes already
                // written cover, so the match cannot be a fault.
                w.bits(rng() % 6000, 13);
            } else if (rng() % 2) {
                put_lit(static_cast<unsigned char>(literals[rng() % literals.size()]));
            } else {  // 10-bit literals back to back
                for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) put_lit('x' + static_cast<int>(rng() % 3));
            }
        }
        put_lit(256);
        const bytes_t in = w.bits(0, static_cast<int>(rng() % 8)).done();
        // Room for the window and for twelve more items of at most 258 bytes each, so the whole
        // stream never ends as output_full.
        const std::size_t cap = 120 * 257 + 1 + 12 * 258;
        ASSERT_EQ(expect_same_as_reference(in, cap, "tail " + std::to_string(t)), inflate_status::done);
        ASSERT_EQ(zlib_inflate(in, cap).kind, zlib_view::complete);
        // Tries each cut within the last 12 bytes, where the input runs out in the middle of the
        // random tail or its end-of-block code.
        for (std::size_t at = in.size() > 12 ? in.size() - 12 : 2; at < in.size(); ++at, ++cuts)
            expect_same_as_reference(bytes_t(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at)), cap,
                                     "tail " + std::to_string(t) + " cut at " + std::to_string(at));
        if (HasFailure()) return;
    }
    // 400 tails with 12 cuts each make 4800, so this fails if the loop was left early or the
    // streams became too short.
    EXPECT_GT(cuts, 4000);
}

// Every output cap up to the whole output, on data with matches of every
// length and distance, literal runs and long runs of one byte: the decode
// ends as the reference does, and no byte at or past the cap is written
// (the fast paths copy in whole chunks and must keep that to the room they
// checked).
TEST(InflateVsReference, EveryCapKeepsToItsRoom) {
    std::mt19937 rng(31);
    std::string raw = sample(1, 1500, rng);
    raw += sample(2, 700, rng);
    raw += sample(3, 800, rng);
    // Repeats an earlier stretch, 2900 bytes back, to bring in matches with a long distance. The
    // whole input is then 3600 bytes.
    raw += raw.substr(100, 600);
    for (const zlib_params& p : {zlib_params{6, Z_DEFAULT_STRATEGY}, zlib_params{9, Z_FIXED}, zlib_params{1, Z_RLE},
                                 zlib_params{6, Z_HUFFMAN_ONLY}}) {
        const bytes_t z = zlib_deflate(raw, p);
        constexpr std::size_t kCanary = 64;
        for (std::size_t cap = 0; cap <= raw.size(); ++cap) {
            const std::string row = "strategy " + std::to_string(p.strategy) + " cap " + std::to_string(cap);
            const decoded want = reference_inflate(z, cap).run();
            // The vector is exactly cap + 64 bytes, filled with one pattern; the last 64 lie past
            // the room the decoder is told about and must come back unchanged.
            std::vector<std::uint8_t> out(cap + kCanary, 0xA5);
            std::int64_t produced = -7;
            const inflate_status st = inflate_decode(z.data(), static_cast<std::int64_t>(z.size()), out.data(),
                                                     static_cast<std::int64_t>(cap), &produced);
            ASSERT_EQ(status_name(st), std::string(status_name(want.status))) << row;
            ASSERT_EQ(produced, want.produced) << row;
            // For statuses without output want.out is empty and this holds at once; the count and
            // the bytes past the cap are what is tested then.
            ASSERT_TRUE(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(want.out.size())) ==
                        want.out)
                << row;
            // Only bytes from the cap on must be untouched. Those between produced and the cap may
            // be overwritten, as whole-chunk copies do.
            ASSERT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(cap), out.end(),
                                    [](std::uint8_t b) { return b == 0xA5; }))
                << row;
        }
    }
}

}  // namespace
}  // namespace lectern
