#include "filters/lzw.h"

#include <cstring>

namespace lectern {
namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstEntry = 258;
constexpr int kTableSize = 4096;

// Every table entry stands for a string that already sits in the output:
// the previous code's string followed by the first byte of the string
// written after it, which is where the decoder wrote them. So an entry is
// kept as (offset, length) into the output and spelled out by copying.
struct lzw_table {
    std::uint64_t offset[kTableSize];
    std::uint32_t length[kTableSize];
};

// Reads codes most significant bit first, packed across bytes.
struct code_reader {
    const std::uint8_t* in;
    std::uint64_t len;
    std::uint64_t bit = 0;  // next input bit
    std::uint32_t buf = 0;  // bits not yet taken, right-aligned
    int cnt = 0;

    // -1 when fewer than width bits are left.
    int next(int width) {
        while (cnt < width) {
            if (bit / 8 >= len) return -1;
            buf = (buf << 8) | in[bit / 8];
            bit += 8;
            cnt += 8;
        }
        cnt -= width;
        return static_cast<int>((buf >> cnt) & ((1u << width) - 1));
    }
};

}  // namespace

// Invalid codes (above the next free code, or a table code with no previous
// code) end decoding like the end of the data: the bytes decoded before them
// are kept.
int lzw_decompress(const std::uint8_t* in, std::int64_t in_len, std::uint8_t* out,
                   std::int64_t cap, std::int64_t* produced) {
    lzw_table t;
    code_reader r{in, in_len > 0 ? static_cast<std::uint64_t>(in_len) : 0};
    const std::uint64_t room = cap > 0 ? static_cast<std::uint64_t>(cap) : 0;
    std::uint64_t op = 0;
    int width = 9;
    int next_code = kFirstEntry;
    int limit = 512;
    int prev = -1;                // none since the last reset
    std::uint64_t prev_start = 0;  // where the previous code's string was written
    std::uint32_t prev_len = 0;
    for (;;) {
        const int code = r.next(width);
        if (code < 0 || code == kEndCode) break;
        if (code == kClearCode) {
            width = 9;
            next_code = kFirstEntry;
            limit = 512;
            prev = -1;
            continue;
        }
        if (code >= kFirstEntry && (prev < 0 || code > next_code)) break;
        const std::uint64_t start = op;
        std::uint32_t n = 1;
        if (code < 256) {
            if (op >= room) return -1;
            out[op++] = static_cast<std::uint8_t>(code);
        } else if (code < next_code) {
            n = t.length[code];
            if (room - op < n) return -1;
            std::memcpy(out + op, out + t.offset[code], n);
            op += n;
        } else {
            // The previous string and its own first byte: a forward byte
            // copy one byte longer than the previous string makes it.
            n = prev_len + 1;
            if (room - op < n) return -1;
            for (std::uint32_t i = 0; i < n; ++i) out[op + i] = out[prev_start + i];
            op += n;
        }
        if (prev >= 0 && next_code < kTableSize) {
            t.offset[next_code] = prev_start;
            t.length[next_code] = prev_len + 1;
            ++next_code;
            if (next_code + 1 >= limit && width < 12) {
                ++width;
                limit *= 2;
            }
        }
        prev = code;
        prev_start = start;
        prev_len = n;
    }
    if (produced) *produced = static_cast<std::int64_t>(op);
    return 0;
}

}  // namespace lectern
