// The ToUnicode map store: one word per code, a pool for longer texts.
#include <cstdlib>
#include <cstring>

#include "fonts/tounicode.h"

namespace lectern {
namespace {

constexpr std::int64_t kMaxCode = 0xFFFF;

// Grows tu_map so that code fits: from empty to 256 words (512 and doubling
// for higher codes), otherwise doubling at least once. New words are zero.
bool grow_map(font_info* f, std::int64_t code) {
    std::int64_t cap;
    if (f->tu_map_cap <= 0 || !f->tu_map) {
        cap = code < 256 ? 256 : 512;
    } else {
        cap = f->tu_map_cap * 2;
    }
    while (cap <= code) cap *= 2;
    void* p = std::realloc(f->tu_map, static_cast<std::size_t>(cap) * sizeof(std::uint32_t));
    if (!p) {
        f->short_of_memory = 1;
        return false;
    }
    auto* map = static_cast<std::uint32_t*>(p);
    const std::int64_t old = f->tu_map ? f->tu_map_cap : 0;
    std::memset(map + old, 0, static_cast<std::size_t>(cap - old) * sizeof(std::uint32_t));
    f->tu_map = map;
    f->tu_map_cap = cap;
    return true;
}

// Makes room for n more words: doubling from 256 until cap > len + n.
bool grow_pool(font_info* f, std::int64_t n) {
    const std::int64_t need = f->tu_pool_len + n;
    if (need < f->tu_pool_cap) return true;
    // Pool indexes live in the low 31 bits of a map word.
    if (need >= 0x40000000) return false;
    std::int64_t cap = f->tu_pool_cap == 0 ? 256 : f->tu_pool_cap * 2;
    while (cap <= need) cap *= 2;
    void* p = std::realloc(f->tu_pool, static_cast<std::size_t>(cap) * sizeof(std::uint32_t));
    if (!p) {
        f->short_of_memory = 1;
        return false;
    }
    f->tu_pool = static_cast<std::uint32_t*>(p);
    f->tu_pool_cap = cap;
    return true;
}

}  // namespace

void tu_set(font_info* f, std::int64_t code, const std::uint32_t* cps, std::int32_t n) {
    if (n <= 0 || code < 0 || code > kMaxCode) return;
    if (code >= f->tu_map_cap || !f->tu_map) {
        if (!grow_map(f, code)) return;
    }
    if (n == 1 && cps[0] > 0) {
        // Top bit clear: the word is the code point itself. Values with the
        // top bit set cannot be code points, so they go to the pool.
        if (cps[0] < kPoolRef) {
            f->tu_map[code] = cps[0];
            return;
        }
    }
    if (n > kMaxMappedCodePoints) n = kMaxMappedCodePoints;
    if (!grow_pool(f, n)) return;
    const std::int64_t at = f->tu_pool_len;
    f->tu_pool[at] = static_cast<std::uint32_t>(n);
    for (std::int32_t i = 0; i < n; ++i) f->tu_pool[at + 1 + i] = cps[i];
    f->tu_pool_len = at + 1 + n;
    f->tu_map[code] = kPoolRef | static_cast<std::uint32_t>(at);
}

int tu_emit(strbuf* out, const font_info& f, std::uint32_t code) {
    if (!f.tu_map || static_cast<std::int64_t>(code) >= f.tu_map_cap) return 0;
    const std::uint32_t w = f.tu_map[code];
    if (w == 0) return 0;
    if (!(w & kPoolRef)) {
        utf8_emit(out, w);
        return 1;
    }
    const std::int64_t at = w & ~kPoolRef;
    if (!f.tu_pool || at >= f.tu_pool_len) return 0;
    const std::int64_t n = f.tu_pool[at];
    for (std::int64_t i = 1; i <= n && at + i < f.tu_pool_len; ++i) {
        if (f.tu_pool[at + i] != 0) utf8_emit(out, f.tu_pool[at + i]);
    }
    return 1;
}

}  // namespace lectern
