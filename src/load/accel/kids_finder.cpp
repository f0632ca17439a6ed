#include "load/accel/kids_finder.h"

#include <algorithm>
#include <memory>

#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Skips the inline dictionary whose "<<" is at i (nested pairs counted,
// strings not recognised) and the one byte after its closing ">>".
std::int64_t skip_nested_dict(const std::uint8_t* buf, std::int64_t i, std::int64_t end) {
    std::int64_t depth = 0;
    while (i < end) {
        if (i + 1 < end && buf[i] == '<' && buf[i + 1] == '<') {
            ++depth;
            i += 2;
        } else if (i + 1 < end && buf[i] == '>' && buf[i + 1] == '>') {
            i += 2;
            if (--depth == 0) return i + 1;
        } else {
            ++i;
        }
    }
    return end;
}

enum class kid { other, ref, stop };

struct kid_step {
    kid kind;
    std::int64_t value;
    std::int64_t next;
};

// One step of the Kids scan at i, an inline dictionary being passed by
// skip(i). A letter or digit starts a candidate "N G R": its digit run is
// the number, the R must stand alone; otherwise the scan moves one byte on.
template <typename Skip>
kid_step kid_at(const std::uint8_t* buf, std::int64_t i, std::int64_t end, Skip skip) {
    const std::uint8_t c = buf[i];
    if (c == ']') return {kid::stop, 0, i + 1};
    if (c == '<' && i + 1 < end && buf[i + 1] == '<') return {kid::other, 0, skip(i)};
    if (!is_word(c)) return {kid::other, 0, i + 1};
    std::uint64_t v = 0;
    std::int64_t j = i;
    while (j < end && is_digit(buf[j])) v = v * 10 + static_cast<std::uint64_t>(buf[j++] - '0');
    parse_int_at(buf, end, &j);
    j = skip_ws(buf, j, end);
    if (j < end && buf[j] == 'R' && (j + 1 == end || !is_word(buf[j + 1])))
        return {kid::ref, static_cast<std::int64_t>(v), j + 1};
    return {kid::other, 0, i + 1};
}

// Positions a walk has stood on, one bit per byte from base.
struct position_set {
    std::int64_t base = 0;
    std::int64_t end = 0;
    std::vector<std::uint64_t> bits;
    position_set(std::int64_t b, std::int64_t e) : base(b), end(e), bits(static_cast<std::size_t>((e - b) / 64 + 1), 0) {}
    void add(std::int64_t x) {
        const auto off = static_cast<std::uint64_t>(x - base);
        bits[off / 64] |= std::uint64_t{1} << (off % 64);
    }
    bool has(std::int64_t x) const {
        if (x < base || x >= end) return false;
        const auto off = static_cast<std::uint64_t>(x - base);
        return (bits[off / 64] >> (off % 64)) & 1;
    }
};

}  // namespace

// What the walks of one shared end have learnt.
//
// The skip path: the "<<" and ">>" pairs from the group's first dictionary
// to the end, with the running level after each (openings minus closings).
// A skip from a "<<" with depth d still to close on joining the path before
// pair m ends at the first pair at or after m whose level is level[m-1] - d,
// which by unit steps is a closing one.
//
// The scan: for each position a Kids scan has stood on, the first event
// (a reference or a "]") the scan meets from there. Scans that meet share
// the rest of their way, so each position is read once for all of them.
struct kids_finder::paths {
    static constexpr std::int32_t kUnknown = -2;
    static constexpr std::int32_t kNone = -1;  // the end comes first

    struct event {
        std::int64_t value;  // -1 for a "]"
        std::int64_t next;
    };

    const std::uint8_t* buf;
    std::int64_t base;
    std::int64_t end;
    position_set skip_at;
    std::vector<std::int64_t> pair_pos;
    std::vector<std::int64_t> level;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> pairs_at;  // level -> pair indices
    std::vector<std::int32_t> first_event;  // per position from base: event index, kNone or kUnknown
    std::vector<event> events;

    paths(const std::uint8_t* b, std::int64_t from, std::int64_t e)
        : buf(b), base(from), end(e), skip_at(from, e),
          first_event(static_cast<std::size_t>(e - from), kUnknown) {
        std::int64_t s = 0;
        for (std::int64_t x = from; x < e;) {
            skip_at.add(x);
            const bool pair = x + 1 < e && (buf[x] == '<' || buf[x] == '>') && buf[x + 1] == buf[x];
            if (!pair) {
                ++x;
                continue;
            }
            s += buf[x] == '<' ? 1 : -1;
            pairs_at[s].push_back(static_cast<std::int64_t>(pair_pos.size()));
            pair_pos.push_back(x);
            level.push_back(s);
            x += 2;
        }
    }

    // skip_nested_dict(buf, p, end), walked only until it meets the path.
    std::int64_t skip(std::int64_t p) const {
        std::int64_t depth = 0;
        for (std::int64_t x = p; x < end;) {
            if (skip_at.has(x)) {
                const auto m = std::lower_bound(pair_pos.begin(), pair_pos.end(), x) - pair_pos.begin();
                const std::int64_t before = m > 0 ? level[static_cast<std::size_t>(m - 1)] : 0;
                auto it = pairs_at.find(before - depth);
                if (it == pairs_at.end()) return end;
                auto k = std::lower_bound(it->second.begin(), it->second.end(), m);
                return k == it->second.end() ? end : pair_pos[static_cast<std::size_t>(*k)] + 3;
            }
            if (x + 1 < end && buf[x] == '<' && buf[x + 1] == '<') {
                ++depth;
                x += 2;
            } else if (x + 1 < end && buf[x] == '>' && buf[x + 1] == '>') {
                x += 2;
                if (--depth == 0) return x + 1;
            } else {
                ++x;
            }
        }
        return end;
    }

    std::int32_t& known(std::int64_t x) { return first_event[static_cast<std::size_t>(x - base)]; }

    // The first event of the scan from i (i < end), walking only the
    // positions no scan has stood on yet and noting the answer for them.
    std::int32_t event_from(std::int64_t i) {
        std::vector<std::int64_t> walked;
        std::int64_t x = i;
        std::int32_t found = kNone;
        while (x < end) {
            if (known(x) != kUnknown) {
                found = known(x);
                break;
            }
            walked.push_back(x);
            const kid_step st = kid_at(buf, x, end, [this](std::int64_t p) { return skip(p); });
            if (st.kind != kid::other) {
                found = static_cast<std::int32_t>(events.size());
                events.push_back({st.kind == kid::ref ? st.value : -1, st.next});
                break;
            }
            x = st.next;
        }
        for (std::int64_t w : walked) known(w) = found;
        return found;
    }

    void collect(std::int64_t i, std::int64_t max_kids, std::vector<std::int64_t>* kids) {
        std::int64_t collected = 0;
        while (i < end && collected < max_kids) {
            const std::int32_t e = event_from(i);
            if (e == kNone) return;
            const event ev = events[static_cast<std::size_t>(e)];
            if (ev.value < 0) return;
            kids->push_back(ev.value);
            ++collected;
            i = ev.next;
        }
    }
};

kids_finder::kids_finder(const document& doc) : doc_(doc), by_end_(group_spans_by_end<paths>(doc)) {}

kids_finder::~kids_finder() = default;

void kids_finder::collect(const std::uint8_t* buf, std::int64_t i, std::int64_t end, bool compressed,
                          std::int64_t max_kids, std::vector<std::int64_t>* kids) {
    auto it = compressed ? by_end_.end() : by_end_.find(end);
    if (it != by_end_.end() && it->second.count >= 2 && i >= it->second.first_start && end <= doc_.len &&
        end - it->second.first_start < INT32_MAX) {
        span_group<paths>& g = it->second;
        if (!g.walk) g.walk = std::make_unique<paths>(buf, g.first_start, end);
        g.walk->collect(i, max_kids, kids);
        return;
    }
    // A span of its own is read once anyway.
    std::int64_t collected = 0;
    while (i < end && collected < max_kids) {
        const kid_step st = kid_at(buf, i, end, [buf, end](std::int64_t p) { return skip_nested_dict(buf, p, end); });
        if (st.kind == kid::stop) return;
        if (st.kind == kid::ref) {
            kids->push_back(st.value);
            ++collected;
        }
        i = st.next;
    }
}

}  // namespace lectern
