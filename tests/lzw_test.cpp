/*
 * Checks the LZW decoder with short hand-made code streams, with long streams from an encoder
 * written here, and through the filter chain. The bit packer turns codes into bytes for both kinds
 * of stream, and the encoder keeps a model of the decoder's table beside its own to pick each
 * code's width. Long inputs are decoded into a buffer of exactly their size and again into one a
 * byte shorter, which must fail. The chain test then gives no size at all and expects the output
 * to be complete.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "filters/filter_chain.h"
#include "filters/lzw.h"

namespace lectern {
namespace {

using bytes_t = std::vector<std::uint8_t>;

// Packs codes most significant bit first.
class code_writer {
public:
    // For example, 256 at width 9 fills one byte with 0x80 and puts its last bit at the top of the
    // next.
    void put(int code, int width) {
        for (int i = width - 1; i >= 0; --i) {
            // A new zero byte starts when the last one is full, so the unused low bits at the end
            // of a stream stay zero.
            if (nbits_ % 8 == 0) out_.push_back(0);
            out_.back() |= static_cast<std::uint8_t>(((code >> i) & 1) << (7 - nbits_ % 8));
            ++nbits_;
        }
    }
    bytes_t bytes() const { return out_; }

private:
    bytes_t out_;
    std::uint64_t nbits_ = 0;
};

// Uses one width throughout, which suits short streams: the decoder stays at 9 bits for the first
// 254 codes after a clear.
bytes_t codes_at(std::initializer_list<int> codes, int width = 9) {
    code_writer w;
    for (int c : codes) w.put(c, width);
    return w.bytes();
}

// An encoder with the default parameters: a clear code first, a clear code
// whenever the table holds clear_at codes (0: never, so the table fills up
// and stays full). The code width follows the decoder's table, which gets
// each entry one code after the encoder's, and grows one code early.
bytes_t lzw_encode(const std::string& in, int clear_at = 0) {
    code_writer w;
    std::map<std::pair<int, int>, int> table;
    // Codes 256 and 257 are the clear and end markers, so the first table entry is 258.
    int next = 258;
    int decoder_next = 258, width = 9, limit = 512;
    bool decoder_has_prev = false;
    // Writes the code at the current width first and updates the model afterwards, since a change
    // of width applies from the following code on.
    auto emit = [&](int code) {
        w.put(code, width);
        if (code == 256) {
            decoder_next = 258, width = 9, limit = 512;
            decoder_has_prev = false;
            return;
        }
        // The first code after a clear adds no entry, so the 254th one brings decoder_next to 511
        // and the next code is written with 10 bits. A full table stops the count, and the width
        // stays at 12.
        if (decoder_has_prev && decoder_next < 4096 && ++decoder_next + 1 >= limit && width < 12) {
            ++width;
            limit *= 2;
        }
        decoder_has_prev = true;
    };
    emit(256);
    int prefix = -1;
    // The unsigned type matters: a byte above 127 read as a negative number would be mistaken for
    // an empty prefix.
    for (unsigned char c : in) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        auto it = table.find({prefix, c});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) table[{prefix, c}] = next++;
        prefix = c;
        // The pending byte has to go out before the clear code, or it would be lost. Both go
        // through emit, so the model of the decoder resets at the same point.
        if (clear_at && next >= clear_at) {
            emit(prefix);
            emit(256);
            table.clear();
            next = 258;
            prefix = -1;
        }
    }
    if (prefix >= 0) emit(prefix);
    emit(257);
    return w.bytes();
}

struct lzw_result {
    int rc;
    std::string out;
    std::int64_t produced;
};

// Keeps at least one byte of storage so that the output pointer is valid even for a capacity of 0.
lzw_result run_lzw(const bytes_t& in, std::int64_t cap) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cap > 0 ? cap : 1));
    // A value the decoder would not produce, so a test can tell whether produced was written.
    std::int64_t produced = -7;
    const int rc = lzw_decompress(in.data(), static_cast<std::int64_t>(in.size()), out.data(), cap, &produced);
    return {rc, std::string(out.begin(), out.begin() + (produced > 0 ? produced : 0)), produced};
}

// Input that stops early or holds an undefined code isn't an error: the result is 0 with the text
// decoded so far. Running out of room gives -1. The code equal to the next free one stands for the
// previous string plus its own first byte, so x followed by 258 gives xxx.
TEST(Lzw, Cases) {
    // Eight codes of 9 bits: 256, 45, 258, 258, 65, 259, 66, 257. Without the last two bytes, 56
    // bits remain, enough for six codes, so B is lost along with the end marker.
    const bytes_t example = {0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01};
    struct row {
        const char* name;
        bytes_t in;
        std::int64_t cap;
        int rc;
        std::string out;
    } rows[] = {
        {"example", example, 64, 0, "-----A---B"},
        {"example, exact capacity", example, 10, 0, "-----A---B"},
        {"example, one byte short", example, 9, -1, ""},
        {"example without end-of-data", bytes_t(example.begin(), example.end() - 2), 64, 0, "-----A---"},
        {"clear and end only", codes_at({256, 257}), 64, 0, ""},
        {"empty input", {}, 64, 0, ""},
        {"partial code at the end", codes_at({256, '@'}), 64, 0, "@"},
        {"clear in the middle restarts the table", codes_at({256, 'A', 'B', 258, 256, 'C', 'D', 258, 257}), 64, 0,
         "ABABCDCD"},
        {"code equal to the next code", codes_at({'x', 258, 257}), 64, 0, "xxx"},
        {"no clear code first", codes_at({'h', 'i', 257}), 64, 0, "hi"},
        {"code above the next code", codes_at({256, 'A', 'B', 300, 'C', 257}), 64, 0, "AB"},
        {"table code with no previous code", codes_at({256, 258, 'A', 257}), 64, 0, ""},
        {"table code right after a clear", codes_at({'A', 'B', 256, 258, 257}), 64, 0, "AB"},
    };
    for (const row& r : rows) {
        const lzw_result got = run_lzw(r.in, r.cap);
        EXPECT_EQ(got.rc, r.rc) << r.name;
        if (r.rc == 0) {
            EXPECT_EQ(got.out, r.out) << r.name;
            EXPECT_EQ(got.produced, static_cast<std::int64_t>(r.out.size())) << r.name;
        } else {
            EXPECT_EQ(got.produced, -7) << r.name << ": produced is not written on failure";
        }
    }
    // produced may be null.
    std::uint8_t out[16];
    EXPECT_EQ(lzw_decompress(example.data(), 9, out, 16, nullptr), 0);
}

// The fixed seed makes the inputs the same on every run. The long runs of one byte keep using the
// code that is just being defined, each string one byte longer than the last.
TEST(Lzw, WidthsGrowEarlyAndFullTablesStay) {
    std::mt19937 rng(3);
    std::string text;
    while (text.size() < 300000) {
        static const char* words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet\n", "BT ", "ET "};
        text += words[rng() % 7];
        if (rng() % 5 == 0) text.push_back(static_cast<char>(rng()));
    }
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    const std::string runs = std::string(20000, 'a') + std::string(5000, 'b');
    const std::string* const inputs[] = {&text, &noise, &runs};
    for (const std::string* data : inputs) {
        // With 0 the table fills up and is kept; 4094 clears just before it is full, 600 after the
        // step to 10 bits and 1030 after the step to 11.
        for (int clear_at : {0, 4094, 600, 1030}) {
            const bytes_t enc = lzw_encode(*data, clear_at);
            const auto size = static_cast<std::int64_t>(data->size());
            const lzw_result got = run_lzw(enc, size);
            ASSERT_EQ(got.rc, 0) << "clear_at " << clear_at;
            // Comparing inside ASSERT_TRUE keeps a failure from printing hundreds of thousands of
            // bytes.
            ASSERT_TRUE(got.out == *data) << "size " << data->size() << " clear_at " << clear_at;
            ASSERT_EQ(run_lzw(enc, size - 1).rc, -1) << "clear_at " << clear_at;
        }
    }
}

TEST(Lzw, ChainGivesOutputsOfAnyRatio) {
    // Repetitive content packs far tighter than eight times: the stage
    // starts over with more room until the output fits.
    std::string content;
    for (int i = 0; i < 20000; ++i) content += "0 0 m 10 0 l S ";
    const std::string runs(300000, ' ');
    for (const std::string& in : {content, runs}) {
        const bytes_t z = lzw_encode(in);
        // Makes sure the inputs really are beyond eight times the packed size; the 300000 spaces,
        // for example, pack into about a thousand bytes.
        ASSERT_GT(in.size(), z.size() * 8 + 1024);
        std::uint8_t* out = nullptr;
        std::int64_t len = 0;
        ASSERT_EQ(run_filter_chain("LZWDecode ", 10, z.data(), static_cast<std::int64_t>(z.size()), &out, &len), 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(len)), in);
        // The output buffer belongs to the caller and is released with free.
        std::free(out);
    }
}

}  // namespace
}  // namespace lectern
