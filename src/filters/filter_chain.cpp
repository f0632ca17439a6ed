#include "filters/filter_chain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "filters/inflate.h"
#include "filters/inline_decoders.h"
#include "filters/lzw.h"
#include "filters/stage_output.h"

namespace lectern {
namespace {

// A stage answers 1, 0 or -1 as run_filter_chain does.
using stage_fn = int (*)(const std::uint8_t*, std::int64_t, std::uint8_t**, std::int64_t*);

// DEFLATE first gets sixteen times its input plus 1 KiB; while the output
// does not fit it starts over with twice the space. Every size is held to
// 256 MiB and the last try is made at exactly that, so any stream whose
// output fits decodes, whatever its input's size. Other failures (cut-off
// data, a refused header) would fail at any size, so they end the stage at
// once.
int flate_stage(const std::uint8_t* in, std::int64_t n, std::uint8_t** out,
                std::int64_t* out_len) {
    std::int64_t cap = std::min((n + 64) * 16, kMaxStreamBytes);
    for (;;) {
        auto* block = static_cast<std::uint8_t*>(filter_detail::block_alloc(cap));
        if (!block) return -1;
        std::int64_t produced = 0;
        const inflate_status st = inflate_decode(in, n, block, cap, &produced);
        if (st == inflate_status::done || st == inflate_status::fault) {
            *out = block;
            *out_len = produced;
            return 1;
        }
        std::free(block);
        if (st != inflate_status::output_full || cap == kMaxStreamBytes) return 0;
        cap = std::min(cap * 2, kMaxStreamBytes);
    }
}

// LZW gets eight times its input plus 1 KiB and grows as DEFLATE does: the
// decoder fails only when the output does not fit.
int lzw_stage(const std::uint8_t* in, std::int64_t n, std::uint8_t** out, std::int64_t* out_len) {
    std::int64_t cap = std::min(n * 8 + 1024, kMaxStreamBytes);
    for (;;) {
        auto* block = static_cast<std::uint8_t*>(filter_detail::block_alloc(cap));
        if (!block) return -1;
        std::int64_t produced = 0;
        if (lzw_decompress(in, n, block, cap, &produced) == 0) {
            *out = block;
            *out_len = produced;
            return 1;
        }
        std::free(block);
        if (cap == kMaxStreamBytes) return 0;
        cap = std::min(cap * 2, kMaxStreamBytes);
    }
}

struct filter_name {
    std::string_view name;
    stage_fn run;
};

constexpr filter_name kFilters[] = {
    {"FlateDecode", flate_stage},         {"Fl", flate_stage},
    {"LZWDecode", lzw_stage},             {"LZW", lzw_stage},
    {"ASCIIHexDecode", ascii_hex_decode}, {"AHx", ascii_hex_decode},
    {"ASCII85Decode", ascii85_decode},    {"A85", ascii85_decode},
    {"RunLengthDecode", run_length_decode}, {"RL", run_length_decode},
    {"RunLength", run_length_decode},
};

stage_fn find_stage(std::string_view name) {
    for (const filter_name& f : kFilters)
        if (f.name == name) return f.run;
    return nullptr;
}

}  // namespace

int run_filter_chain(const char* list, std::int64_t list_len, const std::uint8_t* raw,
                     std::int64_t n, std::uint8_t** out, std::int64_t* out_len) {
    if (n < 0) return 0;
    // Stages read their input without writing it, so the first reads the
    // raw bytes in place; the bytes are copied only when no stage runs.
    const std::uint8_t* data = raw;
    std::uint8_t* owned = nullptr;
    std::int64_t len = n;

    const std::string_view names(list, list_len > 0 ? static_cast<std::size_t>(list_len) : 0);
    std::size_t at = 0;
    while (at < names.size()) {
        std::size_t space = names.find(' ', at);
        if (space == std::string_view::npos) space = names.size();
        const stage_fn stage = find_stage(names.substr(at, space - at));
        at = space + 1;
        if (!stage) continue;
        std::uint8_t* next = nullptr;
        std::int64_t next_len = 0;
        const int r = stage(data, len, &next, &next_len);
        std::free(owned);
        if (r != 1) return r;
        data = owned = next;
        len = next_len;
    }
    if (!owned) {
        owned = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(n > 0 ? n : 1)));
        if (!owned) return -1;
        if (n) std::memcpy(owned, raw, static_cast<std::size_t>(n));
    }
    *out = owned;
    *out_len = len;
    return 1;
}

}  // namespace lectern
