// Object streams: each container is decoded once into an arena block and
// its members become compressed entries pointing into that block.
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "doc/dict_span.h"
#include "filters/inflate.h"
#include "load/accel/hit_answers.h"
#include "load/steps.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

constexpr std::int64_t kMaxContainerData = 268435456;  // 256 MiB of raw data
constexpr std::int64_t kMaxInflateCapacity = 268435455;
constexpr std::int64_t kMaxMembers = 100000;
constexpr std::int64_t kMaxMemberBytes = 1048576;

struct decoded {
    const std::uint8_t* bytes = nullptr;
    std::int64_t len = 0;
};

// Inflates the container's data. The output block starts at eight times the
// input and grows fourfold, but only while the decoder says the output did
// not fit: a damaged stream fails the same way at any size, so retrying it
// would only allocate up to a gigabyte for nothing.
bool inflate_container(document* doc, const obj_entry& e, decoded* out) {
    const std::int64_t n = e.data_end - e.data_pos;
    std::int64_t cap = 8 * n + 64;
    for (;;) {
        auto* block = static_cast<std::uint8_t*>(arena_alloc(&doc->blocks, cap));
        if (!block) {
            doc->alloc_failed = 1;
            return false;
        }
        std::int64_t produced = 0;
        const inflate_status st = inflate_decode(doc->data + e.data_pos, n, block, cap, &produced);
        if (st == inflate_status::done || st == inflate_status::fault) {
            *out = {block, produced};
            return true;
        }
        if (st != inflate_status::output_full || cap > kMaxInflateCapacity) return false;
        cap *= 4;
    }
}

bool copy_container(document* doc, const obj_entry& e, decoded* out) {
    const std::int64_t n = e.data_end - e.data_pos;
    auto* block = static_cast<std::uint8_t*>(arena_alloc(&doc->blocks, n));
    if (!block) {
        doc->alloc_failed = 1;
        return false;
    }
    if (n > 0) std::copy(doc->data + e.data_pos, doc->data + e.data_end, block);
    *out = {block, n};
    return true;
}

// The names read from container dictionaries, found once per file.
struct container_names {
    const name_positions& objstm;
    const name_positions& flate;
    const name_positions& n;
    const name_positions& first;
};

// The first value of the named entry in [start, end) that is at least
// min_value (0 or 1), or -1.
std::int64_t dict_int(const std::uint8_t* data, std::int64_t start, std::int64_t end,
                      const name_positions& hits, std::int64_t min_value, hit_answers* answers) {
    constexpr std::int64_t kNext = -2;
    return answers->first(hits, start, end, -1, kNext, [&](std::int64_t at) {
        std::int64_t i = skip_ws(data, at + 1 + hits.name_len, end);
        const std::int64_t before = i;
        const std::int64_t v = parse_int_at(data, end, &i);
        return i != before && v >= min_value ? v : kNext;
    });
}

// A container as its dictionary describes it. Two containers with the same
// data, filter, N and First list the same members.
struct container {
    std::int32_t index = 0;  // position in the raw index
    std::int64_t data_pos = 0;
    std::int64_t data_end = 0;
    bool flate = false;
    std::int64_t n = -1;
    std::int64_t first = -1;

    auto data_key() const { return std::make_tuple(data_pos, data_end, flate); }
    auto member_key() const { return std::make_tuple(data_pos, data_end, flate, n, first); }
};

void split_container(document* doc, const container& c, const decoded& dec) {
    const std::int64_t n = c.n;
    const std::int64_t first = c.first;
    if (n < 1 || first < 0) return;
    if (n > kMaxMembers || first > dec.len) return;

    std::vector<std::int64_t> nums(static_cast<std::size_t>(n));
    std::vector<std::int64_t> offs(static_cast<std::size_t>(n));
    std::int64_t pos = 0;
    for (std::int64_t k = 0; k < n; ++k) {
        nums[k] = read_int_adv(dec.bytes, dec.len, &pos);
        offs[k] = read_int_adv(dec.bytes, dec.len, &pos);
        if (nums[k] < 0 || offs[k] < 0) return;
    }
    // Offsets are non-negative, so differences cannot overflow; members must
    // lie wholly inside the decoded data. Offsets need not increase, so
    // members may overlap: those over kMaxMemberBytes (a long Kids array)
    // are kept while their sizes added up fit in the data, which members
    // that do not overlap never pass.
    std::int64_t large_left = dec.len - first;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t off = offs[k];
        const std::int64_t size = k + 1 < n ? offs[k + 1] - off : dec.len - first - off;
        if (nums[k] < 1 || size < 1) continue;
        if (off > dec.len - first - size) continue;
        if (size > kMaxMemberBytes) {
            if (size > large_left) continue;
            large_left -= size;
        }
        obj_entry m;
        m.num = nums[k];
        m.in_objstm = 1;
        m.bytes = dec.bytes + first + off;
        m.bytes_len = size;
        if (!objvec_push(&doc->objs, m)) doc->alloc_failed = 1;
    }
}

// Marks, among containers with the same member list, all but the last.
// The final index takes each number from its last compressed occurrence,
// so earlier copies of a list can never win and expanding only the last
// copy leaves the final index unchanged. Copies arise when many headers'
// dictionaries run into one object stream's dictionary; expanding each
// would multiply its members by the number of headers.
std::vector<bool> superseded_copies(const std::vector<container>& cs) {
    std::vector<std::size_t> order(cs.size());
    for (std::size_t k = 0; k < cs.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&cs](std::size_t a, std::size_t b) {
        return cs[a].member_key() < cs[b].member_key();
    });
    std::vector<bool> superseded(cs.size(), false);
    for (std::size_t k = 0; k + 1 < order.size(); ++k)
        if (cs[order[k]].member_key() == cs[order[k + 1]].member_key()) superseded[order[k]] = true;
    return superseded;
}

}  // namespace

bool is_objstm_container(const obj_entry& e, const name_positions& objstm) {
    // Only streams qualify, so the range ends at their stream keyword.
    return !e.in_objstm && e.has_stream && e.dict_pos >= 0 && e.stream_pos > 0 &&
           objstm.first_in(e.dict_pos, e.stream_pos) >= 0;
}

void expand_object_streams(document* doc, const file_names& all) {
    const std::int32_t direct = doc->objs.count;
    bool any_stream = false;
    for (std::int32_t i = 0; i < direct && !any_stream; ++i) any_stream = doc->objs.items[i].has_stream != 0;
    if (!any_stream) return;
    const container_names names{all.objstm, all.flate, all.n, all.first};
    if (names.objstm.at.empty()) return;

    std::vector<container> cs;
    hit_answers n_answers;
    hit_answers first_answers;
    for (std::int32_t i = 0; i < direct; ++i) {
        const obj_entry& e = doc->objs.items[i];
        if (!is_objstm_container(e, names.objstm)) continue;
        const std::int64_t n = e.data_end - e.data_pos;
        if (n < 0 || n > kMaxContainerData) continue;
        dict_span dict;
        if (!dict_span_of(doc->data, doc->len, e, &dict)) continue;
        const std::int64_t dend = dict.end;
        container c;
        c.index = i;
        c.data_pos = e.data_pos;
        c.data_end = e.data_end;
        c.flate = names.flate.first_in(e.dict_pos, dend) >= 0;
        c.n = dict_int(doc->data, e.dict_pos, dend, names.n, 1, &n_answers);
        c.first = c.n < 1 ? -1 : dict_int(doc->data, e.dict_pos, dend, names.first, 0, &first_answers);
        cs.push_back(c);
    }
    const std::vector<bool> superseded = superseded_copies(cs);

    // Containers over the same data share one decoded block.
    std::map<std::tuple<std::int64_t, std::int64_t, bool>, decoded> blocks;
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const container& c = cs[k];
        if (superseded[k] || c.n < 1 || c.first < 0 || c.n > kMaxMembers) continue;
        auto found = blocks.find(c.data_key());
        if (found == blocks.end()) {
            decoded dec;  // stays empty when decoding fails
            const obj_entry& e = doc->objs.items[c.index];
            if (!(c.flate ? inflate_container(doc, e, &dec) : copy_container(doc, e, &dec))) dec = {};
            found = blocks.emplace(c.data_key(), dec).first;
        }
        if (found->second.bytes) split_container(doc, c, found->second);
    }
}

}  // namespace lectern
