// Reading a ToUnicode CMap: the bfchar and bfrange sections, keyword by
// keyword wherever their bytes stand; everything else is passed byte by byte.
#include <cstdlib>
#include <cstring>

#include "fonts/code_claims.h"
#include "fonts/tounicode.h"
#include "syntax/bytes.h"

namespace lectern {
namespace {

constexpr std::int32_t kMaxSourceBytes = 8;
constexpr std::int32_t kMaxDestBytes = 64;
constexpr std::int64_t kMaxCode = 0xFFFF;

enum class mode { none, chars, ranges };

bool starts(const std::uint8_t* data, std::int64_t len, std::int64_t p, const char* kw) {
    const std::int64_t n = static_cast<std::int64_t>(std::strlen(kw));
    return n <= len - p && std::memcmp(data + p, kw, static_cast<std::size_t>(n)) == 0;
}

std::int64_t skip_c_space(const std::uint8_t* data, std::int64_t len, std::int64_t p) {
    while (p < len && is_c_space(data[p])) ++p;
    return p;
}

// Big-endian value of the first four (or fewer) bytes.
std::int64_t code_of(const std::uint8_t* b, std::int32_t n) {
    std::int64_t v = 0;
    for (std::int32_t i = 0; i < n && i < 4; ++i) v = (v << 8) | b[i];
    return v;
}

// Reads a destination hex string at p into code points.
std::int32_t read_dest(const std::uint8_t* data, std::int64_t len, std::int64_t p,
                       std::uint32_t cps[kMaxMappedCodePoints]) {
    std::uint8_t bytes[kMaxDestBytes];
    std::int32_t n = 0;
    cm_hex(data, len, p, bytes, kMaxDestBytes, &n);
    return cm_utf16(bytes, n, cps);
}

// Where cm_hex would go on after the hex string at p.
std::int64_t hex_end(const std::uint8_t* data, std::int64_t len, std::int64_t p) {
    if (p + 1 >= len) return len;
    const void* gt = std::memchr(data + p + 1, '>', static_cast<std::size_t>(len - p - 1));
    return gt ? static_cast<const std::uint8_t*>(gt) - data + 1 : len;
}

// One mapping of the CMap: codes low..high (cut to 0xFFFF) to the
// destination at dest; with counting, each code after low adds one to the
// destination's last code point.
struct tu_op {
    std::int64_t dest;
    std::uint16_t low;
    std::uint16_t high;
    bool counting;
};

// The mappings in file order, applied newest first at the end
// (code_claims.h) so that a CMap of long ranges costs no more than the codes
// it finally maps. Growth failure ends the reading; what was read stays.
struct tu_ops {
    tu_op* ops = nullptr;
    std::int64_t count = 0;
    std::int64_t cap = 0;
    bool failed = false;

    tu_ops() = default;
    tu_ops(const tu_ops&) = delete;
    tu_ops& operator=(const tu_ops&) = delete;
    ~tu_ops() { std::free(ops); }

    void add(std::int64_t low, std::int64_t high, std::int64_t dest, bool counting) {
        if (failed || low < 0 || low > kMaxCode || high < low) return;
        if (high > kMaxCode) high = kMaxCode;
        if (count == cap) {
            const std::int64_t n = cap ? cap * 2 : 1024;
            void* p = std::realloc(ops, static_cast<std::size_t>(n) * sizeof(tu_op));
            if (!p) {
                failed = true;
                return;
            }
            ops = static_cast<tu_op*>(p);
            cap = n;
        }
        ops[count++] = {dest, static_cast<std::uint16_t>(low), static_cast<std::uint16_t>(high),
                        counting};
    }
};

// One bfchar entry after its source code; p is at the byte after the
// source's spaces. Returns where reading goes on.
std::int64_t read_char_entry(tu_ops* ops, const std::uint8_t* data, std::int64_t len,
                             std::int64_t p, std::int64_t code) {
    if (data[p] == '<') {
        ops->add(code, code, p, false);
        return hex_end(data, len, p);
    }
    if (data[p] == '/') {
        // A glyph-name destination makes no mapping.
        while (p < len && !is_c_space(data[p])) ++p;
    }
    return p;
}

// One bfrange entry after its low code; returns where reading goes on, or -1
// when the data ended inside the entry.
std::int64_t read_range_entry(tu_ops* ops, const std::uint8_t* data, std::int64_t len,
                              std::int64_t p, std::int64_t low) {
    if (data[p] != '<') return p;
    std::uint8_t hb[kMaxSourceBytes];
    std::int32_t hn = 0;
    p = cm_hex(data, len, p, hb, kMaxSourceBytes, &hn);
    if (p >= len) return -1;
    p = skip_c_space(data, len, p);
    if (p >= len) return -1;
    std::int64_t high = code_of(hb, hn);
    if (high < low || high - low >= 0x10000) high = low;
    if (data[p] == '<') {
        ops->add(low, high, p, true);
        return hex_end(data, len, p);
    }
    if (data[p] == '[') {
        ++p;
        std::int64_t code = low;
        while (p < len && data[p] != ']') {
            if (data[p] != '<') {
                ++p;
                continue;
            }
            if (code <= high) ops->add(code, code, p, false);
            p = hex_end(data, len, p);
            ++code;
        }
        return p < len ? p + 1 : len;
    }
    return p;
}

// Which codes each mapping finally holds is found newest first; the winners
// are then stored in file order, so that the map and the pool come out as a
// file-order reading leaves them (the same words and pool records) whenever
// no text stored in the pool is mapped over.
void apply_newest_first(font_info* f, const std::uint8_t* data, std::int64_t len,
                        const tu_ops& ops) {
    std::int64_t top = -1;
    for (std::int64_t i = 0; i < ops.count; ++i)
        if (ops.ops[i].high > top) top = ops.ops[i].high;
    if (top < 0) return;
    code_claims claims(top);
    // won[first_won[i] ..] are the codes mapping i holds, ascending; the
    // blocks lie newest first, so block i ends where block i - 1 starts.
    auto* won = static_cast<std::uint16_t*>(
        std::malloc(static_cast<std::size_t>(top + 1) * sizeof(std::uint16_t)));
    // Indexes into won, so at most 65536.
    auto* first_won = static_cast<std::int32_t*>(
        std::malloc(static_cast<std::size_t>(ops.count) * sizeof(std::int32_t)));
    if (!claims.ok() || !won || !first_won) f->short_of_memory = 1;
    if (claims.ok() && won && first_won) {
        std::int32_t n_won = 0;
        for (std::int64_t i = ops.count - 1; i >= 0; --i) {
            const tu_op& op = ops.ops[i];
            first_won[i] = n_won;
            std::uint32_t cps[kMaxMappedCodePoints];
            // An empty destination maps nothing, so it leaves older entries be.
            if (read_dest(data, len, op.dest, cps) == 0) continue;
            for (std::int64_t c = claims.first_free(op.low); c <= op.high;
                 c = claims.first_free(c + 1)) {
                won[n_won++] = static_cast<std::uint16_t>(c);
                claims.claim(c);
            }
        }
        for (std::int64_t i = 0; i < ops.count; ++i) {
            const std::int32_t end = i == 0 ? n_won : first_won[i - 1];
            if (first_won[i] == end) continue;
            const tu_op& op = ops.ops[i];
            std::uint32_t cps[kMaxMappedCodePoints];
            const std::int32_t n = read_dest(data, len, op.dest, cps);
            const std::uint32_t last = cps[n - 1];
            for (std::int32_t k = first_won[i]; k < end; ++k) {
                if (op.counting) cps[n - 1] = last + static_cast<std::uint32_t>(won[k] - op.low);
                tu_set(f, won[k], cps, n);
            }
        }
    }
    std::free(won);
    std::free(first_won);
}

// The bfchar and bfrange entries of the CMap, in file order.
void read_ops(tu_ops* ops, const std::uint8_t* data, std::int64_t len) {
    mode m = mode::none;
    std::int64_t p = 0;
    while (p < len) {
        const std::uint8_t c = data[p];
        if (c == '%') {
            while (p < len && data[p] != '\r' && data[p] != '\n') ++p;
            continue;
        }
        if (c == 'b') {
            if (starts(data, len, p, "beginbfchar")) {
                m = mode::chars;
                p += 11;
            } else if (starts(data, len, p, "beginbfrange")) {
                m = mode::ranges;
                p += 12;
            } else {
                ++p;
            }
            continue;
        }
        if (c == 'e') {
            if (starts(data, len, p, "endbfchar")) {
                m = mode::none;
                p += 9;
            } else if (starts(data, len, p, "endbfrange")) {
                m = mode::none;
                p += 10;
            } else {
                ++p;
            }
            continue;
        }
        if (c != '<' || m == mode::none) {
            ++p;
            continue;
        }
        std::uint8_t sb[kMaxSourceBytes];
        std::int32_t sn = 0;
        p = cm_hex(data, len, p, sb, kMaxSourceBytes, &sn);
        if (p >= len) return;
        p = skip_c_space(data, len, p);
        if (p >= len) return;
        const std::int64_t code = code_of(sb, sn);
        if (m == mode::chars) {
            p = read_char_entry(ops, data, len, p, code);
        } else {
            p = read_range_entry(ops, data, len, p, code);
            if (p < 0) return;
        }
    }
}

}  // namespace

void tu_read_cmap(font_info* f, const std::uint8_t* data, std::int64_t len) {
    tu_ops ops;
    read_ops(&ops, data, len);
    if (ops.failed) f->short_of_memory = 1;
    apply_newest_first(f, data, len, ops);
}

}  // namespace lectern
