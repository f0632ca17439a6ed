#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "filters/filter_chain.h"
#include "filters/inline_decoders.h"
#include "pdf_builder.h"
#include "plain_readers.h"

namespace lectern {
namespace {

using decode_fn = int (*)(const std::uint8_t*, std::int64_t, std::uint8_t**, std::int64_t*);

std::string run(decode_fn f, std::string_view in) {
    std::uint8_t* out = nullptr;
    std::int64_t len = -1;
    EXPECT_EQ(f(reinterpret_cast<const std::uint8_t*>(in.data()), static_cast<std::int64_t>(in.size()), &out, &len), 1);
    std::string s(reinterpret_cast<char*>(out), static_cast<std::size_t>(len));
    std::free(out);
    return s;
}

struct decoder_case {
    decode_fn f;
    std::string_view in;
    std::string_view out;
};

#define ROW(f, in, out) decoder_case{f, std::string_view(in, sizeof(in) - 1), std::string_view(out, sizeof(out) - 1)}

TEST(InlineDecoders, Cases) {
    const decoder_case cases[] = {
        ROW(ascii_hex_decode, "48656C6C6F>", "Hello"),
        ROW(ascii_hex_decode, "4 8 6>", "H"),
        ROW(ascii_hex_decode, "6869", "hi"),
        ROW(ascii_hex_decode, "6x8\n6\0" "9>41", "hi"),
        ROW(ascii_hex_decode, "", ""),
        ROW(ascii85_decode, "9jqo~>", "Man"),
        ROW(ascii85_decode, "9jqo^~>", "Man "),
        ROW(ascii85_decode, "z", "\0\0\0\0"),
        ROW(ascii85_decode, "!!", "\0"),
        ROW(ascii85_decode, "!", ""),
        ROW(ascii85_decode, "<~9jqo^~>", ""),
        ROW(ascii85_decode, "88/", "Hi"),
        ROW(ascii85_decode, "9j z qo^", "Man "),  // a "z" inside a group is skipped
        ROW(ascii85_decode, "zz!!!!!", "\0\0\0\0\0\0\0\0\0\0\0\0"),
        ROW(ascii85_decode, "s8W-!", "\xFF\xFF\xFF\xFF"),
        ROW(ascii85_decode, "uuuuu", "\x08\x78\x0E\xC4"),  // wraps modulo 2^32
        ROW(run_length_decode, "\x02" "abc" "\xFE" "x" "\x80", "abcxxx"),
        ROW(run_length_decode, "\x05" "ab", "ab"),
        ROW(run_length_decode, "\x00" "a" "\x80" "\x00" "b", "a"),
        ROW(run_length_decode, "\xFF", ""),
        ROW(run_length_decode, "\x00" "a" "\x01", "a"),
    };
    int row = 0;
    for (const decoder_case& c : cases) {
        ++row;
        EXPECT_EQ(run(c.f, c.in), std::string(c.out)) << "row " << row;
    }
    // The run of 128 (built apart: the table's literal stops at NUL).
    EXPECT_EQ(run(run_length_decode, "\x81z"), std::string(128, 'z'));
}

TEST(InlineDecoders, OutputsThatOutgrowTheFirstBlock) {
    // 1000 "z" give 4000 bytes from a first block of 816; 600 runs of 128
    // give 76,800 bytes from 3,424.
    EXPECT_EQ(run(ascii85_decode, std::string(1000, 'z')), std::string(4000, '\0'));
    std::string runs;
    for (int i = 0; i < 600; ++i) runs += "\x81q";
    EXPECT_EQ(run(run_length_decode, runs), std::string(76800, 'q'));
}

TEST(InlineDecoders, Ascii85AgreesWithThePlainReader) {
    // Whole groups of digits are decoded apart from the byte-by-byte loop;
    // whatever breaks into a group must end up the same: white space, "z"
    // or "~" inside it, bytes above "u", groups that overflow, short tails.
    const std::string_view pieces[] = {" ", "\n", "\r\n", "\t", std::string_view("\0", 1), "\f", "z",
                                       "zz", "~", "~>", "v", "{", "\x7F", "\x80", "\xFF", "\x1F",
                                       "uuuuu", "s8W-!", "!!!!!", "uuu"};
    std::mt19937 rng(85);
    for (int t = 0; t < 5000; ++t) {
        const std::size_t len = rng() % (t % 10 == 0 ? 3000 : 64);
        const unsigned every = std::array<unsigned, 4>{0, 40, 6, 2}[rng() % 4];  // a piece per so many digits
        std::string in;
        while (in.size() < len) {
            if (every && rng() % every == 0)
                in += pieces[rng() % std::size(pieces)];
            else
                in.push_back(static_cast<char>('!' + rng() % 85));
        }
        ASSERT_EQ(run(ascii85_decode, in), test::plain_ascii85(in)) << "case " << t;
    }
}

TEST(InlineDecoders, Ascii85TestsEveryByteOfAStep) {
    // Runs of digits are tested several bytes at a time; any byte value in
    // any place of such a step (and of the group after it) must stop it
    // exactly as the plain reader does.
    std::mt19937 rng(58);
    for (int place = 0; place < 30; ++place) {
        for (int b = 0; b < 256; ++b) {
            std::string in;
            for (int k = 0; k < 30; ++k) in.push_back(static_cast<char>('!' + rng() % 85));
            in[static_cast<std::size_t>(place)] = static_cast<char>(b);
            ASSERT_EQ(run(ascii85_decode, in), test::plain_ascii85(in)) << "byte " << b << " at " << place;
        }
    }
}

TEST(InlineDecoders, OutputAbove256MiBFails) {
    // Pairs that repeat a byte 128 times: 2,097,153 of them make one run
    // more than 256 MiB.
    std::string runs;
    runs.reserve(2 * 2097153);
    for (int i = 0; i < 2097153; ++i) runs += "\x81q";
    std::uint8_t* out = nullptr;
    std::int64_t len = -1;
    EXPECT_EQ(run_length_decode(reinterpret_cast<const std::uint8_t*>(runs.data()),
                                static_cast<std::int64_t>(runs.size()), &out, &len),
              0);
    EXPECT_EQ(out, nullptr);
    // Exactly 256 MiB is still given.
    runs.resize(runs.size() - 2);
    ASSERT_EQ(run_length_decode(reinterpret_cast<const std::uint8_t*>(runs.data()),
                                static_cast<std::int64_t>(runs.size()), &out, &len),
              1);
    EXPECT_EQ(len, 268435456);
    std::free(out);
    // Base-85: "z" up to four bytes short of 256 MiB, then whole groups.
    std::string digits(67108863, 'z');
    digits += "!!!!!";
    ASSERT_EQ(ascii85_decode(reinterpret_cast<const std::uint8_t*>(digits.data()),
                             static_cast<std::int64_t>(digits.size()), &out, &len),
              1);
    EXPECT_EQ(len, 268435456);
    std::free(out);
    out = nullptr;
    digits += "!!!!!";
    EXPECT_EQ(ascii85_decode(reinterpret_cast<const std::uint8_t*>(digits.data()),
                             static_cast<std::int64_t>(digits.size()), &out, &len),
              0);
    EXPECT_EQ(out, nullptr);
}

#undef ROW

// The chain -------------------------------------------------------------

struct chain_result {
    int rc;
    std::string out;
};

chain_result chain(std::string_view list, const std::string& raw) {
    std::uint8_t* out = nullptr;
    std::int64_t len = -1;
    const int rc = run_filter_chain(list.data(), static_cast<std::int64_t>(list.size()),
                                    reinterpret_cast<const std::uint8_t*>(raw.data()),
                                    static_cast<std::int64_t>(raw.size()), &out, &len);
    chain_result r{rc, rc ? std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(len)) : ""};
    std::free(out);
    return r;
}

std::string hex_of(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h + ">";
}

TEST(FilterChain, NamesAndOrder) {
    const std::string text = "BT /F1 12 Tf (Hello) Tj ET";
    const std::string z = test::zlib_compress(text);
    struct row {
        const char* name;
        std::string_view list;
        std::string raw;
        int rc;
        std::string out;
    } rows[] = {
        {"no filters", "", "raw bytes", 1, "raw bytes"},
        {"unknown names are skipped", "Crypt JBIG2Decode ", "raw", 1, "raw"},
        {"names match exactly", "flatedecode AHX ", "48>", 1, "48>"},
        {"FlateDecode", "FlateDecode ", z, 1, text},
        {"Fl", "Fl ", z, 1, text},
        {"hex then DEFLATE", "AHx Fl ", hex_of(z), 1, text},
        {"hex then run-length", "ASCIIHexDecode RunLength ", "02616263FE78", 1, "abcxxx"},
        {"RL", "RL ", "\x01xy", 1, "xy"},
        {"RunLengthDecode", "RunLengthDecode ", "\x01xy", 1, "xy"},
        {"A85", "A85 ", "9jqo~>", 1, "Man"},
        {"ASCII85Decode", "ASCII85Decode ", "9jqo~>", 1, "Man"},
        {"LZW", "LZW ", "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 1, "-----A---B"},
        {"LZWDecode", "LZWDecode ", "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 1, "-----A---B"},
        {"DEFLATE cut short", "FlateDecode ", z.substr(0, z.size() / 2), 0, ""},
        {"DEFLATE header refused", "FlateDecode ", "\x79\x9C" + z.substr(2), 0, ""},
        {"a failed stage fails the chain", "AHx FlateDecode RL ", hex_of(z.substr(0, 9)), 0, ""},
    };
    for (const row& r : rows) {
        const chain_result got = chain(r.list, r.raw);
        EXPECT_EQ(got.rc, r.rc) << r.name;
        EXPECT_EQ(got.out, r.out) << r.name;
    }
}

TEST(FilterChain, DeflateFaultKeepsTheBytesBeforeIt) {
    // A stored block, then a block of type 3.
    const std::string raw = std::string("\x78\x9C\x00\x05\x00\xFA\xFF", 7) + "hello" + "\x07";
    EXPECT_EQ(chain("FlateDecode ", raw).out, "hello");
    EXPECT_EQ(chain("FlateDecode ", raw).rc, 1);
}

TEST(FilterChain, DeflateRetriesWithMoreSpace) {
    // 3 MiB of one byte compress to a few KiB: far more than sixteen times
    // the input, so the stage has to start over with larger blocks.
    const std::string big(3 * 1048576, 'k');
    const std::string z = test::zlib_compress(big, 9);
    ASSERT_LT((z.size() + 64) * 16, big.size());
    const chain_result got = chain("FlateDecode ", z);
    EXPECT_EQ(got.rc, 1);
    EXPECT_TRUE(got.out == big);
}

// A zlib stream of one fixed block: `literals` bytes 'a', then `matches`
// matches of 258 bytes at distance 1 (13 bits each), so that a few bits
// stand for a long output.
std::string run_of_a(int literals, int matches) {
    std::string z = "\x78\x01";
    std::uint64_t acc = 0;
    int nbits = 0;
    auto put = [&](std::uint32_t v, int n, bool huffman) {
        for (int i = 0; i < n; ++i) {
            const int bit = huffman ? (v >> (n - 1 - i)) & 1 : (v >> i) & 1;
            acc |= static_cast<std::uint64_t>(bit) << nbits;
            if (++nbits == 8) {
                z.push_back(static_cast<char>(acc));
                acc = 0;
                nbits = 0;
            }
        }
    };
    put(1, 1, false);
    put(1, 2, false);
    for (int i = 0; i < literals; ++i) put(0x30 + 'a', 8, true);
    for (int i = 0; i < matches; ++i) {
        put(0xC5, 8, true);  // length symbol 285
        put(0, 5, true);     // distance 1
    }
    put(0, 7, true);  // end of block
    put(0, 7, false);
    return z;
}

// How many bytes of 'a' the chain gave for a FlateDecode stream; -1 when
// it failed.
std::int64_t inflated_a(const std::string& z) {
    std::uint8_t* out = nullptr;
    std::int64_t len = -1;
    const int rc = run_filter_chain("FlateDecode ", 12, reinterpret_cast<const std::uint8_t*>(z.data()),
                                    static_cast<std::int64_t>(z.size()), &out, &len);
    const bool all_a = rc == 1 && std::all_of(out, out + len, [](std::uint8_t c) { return c == 'a'; });
    std::free(out);
    return rc != 1 ? -1 : all_a ? len : -2;
}

TEST(FilterChain, DeflateOutputUpTo256MiB) {
    // 2^28 = 130 + 258 * 1040447. The output of the stream passes every
    // doubled capacity under 256 MiB (the last is 206 MiB), so it
    // takes the last try at exactly 256 MiB; one byte more is too much.
    EXPECT_EQ(inflated_a(run_of_a(130, 1040447)), kMaxStreamBytes);
    EXPECT_EQ(inflated_a(run_of_a(131, 1040447)), -1);
    EXPECT_EQ(inflated_a(run_of_a(1, 257 * 1048576 / 258)), -1);
}

TEST(FilterChain, InputsOver16MiBAreInflated) {
    // (n + 64) * 16 passes 256 MiB at once: the one try is made at the cap.
    std::string raw(16777153, '\0');
    raw[0] = 0x78;
    raw[1] = 0x01;
    raw[2] = 0x03;  // a final fixed block that ends at once
    EXPECT_EQ(chain("FlateDecode ", raw).rc, 1);
    // 20 MiB in stored blocks give their 20 MiB back.
    std::string data(20 * 1048576, '\0');
    std::mt19937 rng(3);
    for (char& c : data) c = static_cast<char>(rng());
    const std::string z = test::zlib_compress(data, 0);
    ASSERT_GT(z.size(), 16777152u);
    const chain_result got = chain("FlateDecode ", z);
    EXPECT_EQ(got.rc, 1);
    EXPECT_TRUE(got.out == data);
}

}  // namespace
}  // namespace lectern
