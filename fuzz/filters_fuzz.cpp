// Stream decoding: every decoder and the filter chain on hostile bytes. The
// first byte picks the decoder and, for the fixed-size decoders, the output
// capacity; the checks are the decoders' own promises about their results.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filters/filter_chain.h"
#include "filters/inflate.h"
#include "filters/inline_decoders.h"
#include "filters/lzw.h"

namespace {

// Aborts in every build, unlike assert, which NDEBUG removes, so a broken promise ends the run.
void check(bool ok) {
    if (!ok) std::abort();
}

// Decodes the same input through both inflate entry points and compares them. Output counts for
// done and fault alike; any other status must report 0 bytes. The second call must return 0 or -1
// to match and give the same length.
void fuzz_inflate(const std::uint8_t* in, std::int64_t n, std::int64_t cap) {
    // The extra byte keeps out.data() non-null when cap is 0; the decoder is still told cap.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cap) + 1);
    std::int64_t produced = -1;
    const lectern::inflate_status st = lectern::inflate_decode(in, n, out.data(), cap, &produced);
    const bool kept = st == lectern::inflate_status::done || st == lectern::inflate_status::fault;
    check(produced >= 0 && produced <= cap && (kept || produced == 0));
    std::int64_t again = -1;
    check(lectern::inflate_decompress(in, n, out.data(), cap, &again) == (kept ? 0 : -1));
    check(again == produced);
}

void fuzz_lzw(const std::uint8_t* in, std::int64_t n, std::int64_t cap) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cap) + 1);
    std::int64_t produced = -1;
    const int rc = lectern::lzw_decompress(in, n, out.data(), cap, &produced);
    // On failure produced must still read -1; on success it must lie within 0..cap.
    check(rc == -1 ? produced == -1 : (rc == 0 && produced >= 0 && produced <= cap));
}

using decode_fn = int (*)(const std::uint8_t*, std::int64_t, std::uint8_t**, std::int64_t*);

// A nonzero return hands over a buffer that is released with free; after a zero return out is not
// touched.
void fuzz_inline(decode_fn f, const std::uint8_t* in, std::int64_t n) {
    std::uint8_t* out = nullptr;
    std::int64_t len = -1;
    if (f(in, n, &out, &len)) {
        check(len >= 0);
        std::free(out);
    }
}

void fuzz_chain(const std::uint8_t* in, std::int64_t n) {
    // The list is taken from the data: names the chain knows, by index.
    static const char* names[] = {"FlateDecode ", "LZW ", "AHx ", "A85 ", "RL ", "Foo "};
    // At most 3 names of up to 12 characters are written, 36 in all, and list_len carries the
    // length, so no terminator is needed.
    char list[64];
    std::int64_t list_len = 0;
    // Bytes 2, 1, 3 give two stages, the list "LZW A85 " and skip 3, so the payload starts at in +
    // 3.
    const int stages = n > 0 ? in[0] % 4 : 0;
    for (int k = 0; k < stages && 1 + k < n; ++k)
        for (const char* c = names[in[1 + k] % 6]; *c; ++c) list[list_len++] = *c;
    const std::int64_t skip = n > 0 ? 1 + stages : 0;
    std::uint8_t* out = nullptr;
    std::int64_t len = -1;
    // An input that ends before its stage bytes makes skip exceed n and is not run.
    if (skip <= n && lectern::run_filter_chain(list, list_len, in + skip, n - skip, &out, &len) == 1) {
        check(len >= 0);
        std::free(out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte must exist to be read as pick, and the size limit also bounds the buffer
    // allocated from cap.
    if (size == 0 || size > (1u << 20)) return 0;
    const std::uint8_t pick = data[0];
    const std::uint8_t* in = data + 1;
    const auto n = static_cast<std::int64_t>(size - 1);
    // The top five bits set the capacity: 0 to 30 give multiples of 97, from 0 to 2910, and 31
    // gives room that grows with the input. A pick of 42 means 5 * 97 = 485 bytes and, from its
    // low bits, case 2.
    const std::int64_t cap = (pick >> 3) == 31 ? 8 * n + 1024 : (pick >> 3) * 97;
    switch (pick & 7) {
        case 0: case 1: fuzz_inflate(in, n, cap); break;
        case 2: fuzz_lzw(in, n, cap); break;
        case 3: fuzz_inline(lectern::ascii_hex_decode, in, n); break;
        case 4: fuzz_inline(lectern::ascii85_decode, in, n); break;
        case 5: fuzz_inline(lectern::run_length_decode, in, n); break;
        default: fuzz_chain(in, n); break;
    }
    return 0;
}
