#include "load/accel/type_finder.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <vector>

#include "doc/obj_type.h"
#include "load/accel/plain_runs.h"
#include "syntax/bytes.h"

namespace lectern {
namespace {

enum class tok { other, open, close, type_name, stop };

struct step {
    tok kind;
    std::int64_t next;
};

// One token of find_name_top's walk over data[..limit) for the name Type:
// a comment runs to its line end, a literal or hex string is one token, and
// stop means the walk ends there without a match (the limit reached or an
// unterminated comment or string).
step token_at(const std::uint8_t* data, std::int64_t x, std::int64_t limit) {
    if (x >= limit) return {tok::stop, x};
    const std::uint8_t c = data[x];
    if (c == '%') {
        const void* eol = nullptr;
        for (std::int64_t i = x; i < limit; ++i)
            if (data[i] == '\r' || data[i] == '\n') {
                eol = data + i;
                break;
            }
        if (!eol) return {tok::stop, x};
        return {tok::other, static_cast<const std::uint8_t*>(eol) - data};
    }
    if (c == '(') {
        std::int64_t depth = 0;
        for (std::int64_t i = x; i < limit; ++i) {
            if (data[i] == '\\') {
                if (i + 1 >= limit) break;
                ++i;
            } else if (data[i] == '(') {
                ++depth;
            } else if (data[i] == ')' && --depth == 0) {
                return {tok::other, i + 1};
            }
        }
        return {tok::stop, x};
    }
    if (c == '<') {
        if (x + 1 < limit && data[x + 1] == '<') return {tok::open, x + 2};
        if (x + 1 >= limit) return {tok::stop, x};
        const void* gt = std::memchr(data + x + 1, '>', static_cast<std::size_t>(limit - x - 1));
        if (!gt) return {tok::stop, x};
        return {tok::other, static_cast<const std::uint8_t*>(gt) - data + 1};
    }
    if (c == '>') {
        if (x + 1 < limit && data[x + 1] == '>') return {tok::close, x + 2};
        return {tok::other, x + 1};
    }
    if (c == '/' && x + 5 <= limit && std::memcmp(data + x + 1, "Type", 4) == 0 &&
        (x + 5 == limit || !is_name_char(data[x + 5])))
        return {tok::type_name, x + 1};
    return {tok::other, x + 1};
}

}  // namespace

// The walk from `base` to `limit`, reduced to its dictionary openings and
// closings and its /Type names ("marks"), each with level[k], the running
// sum of openings minus closings after it (not clamped at 0).
//
// A walk that starts fresh (depth 0) just before mark m has at mark k the
// depth level[k] - min(level[m-1 .. k]) (level[-1] being 0): the depth is the
// running sum with its fall below the start cut off. A /Type mark k counts
// at depth 0 or 1, that is when no mark in [m-1, k) has a level of
// level[k] - 2 or less; as levels move by one per mark, the last such mark is
// the last one at exactly level[k] - 2 (below[c] for /Type mark c). So the
// first /Type that counts from m is the first c at or after m with
// below[c] < m - 1, found in a min-tree over below.
struct type_finder::chain {
    // Strings longer than this are not read byte by byte from outside.
    static constexpr std::int64_t kShortString = 1024;

    const std::uint8_t* data = nullptr;
    std::int64_t base = 0;
    std::int64_t limit = 0;
    std::vector<std::uint64_t> token_start;  // bit per byte from base
    std::vector<std::int64_t> pos;           // marks
    std::vector<std::int64_t> level;
    std::vector<std::int64_t> names;  // mark indices of the /Type names
    std::vector<std::int64_t> below;  // per name
    std::vector<std::int8_t> value;   // per name: type_value_at
    std::vector<std::int8_t> after;   // per name: the answer of a fresh walk after it, -1 unknown
    std::vector<std::int64_t> tree;   // min of below, leaves from tree_size
    std::size_t tree_size = 1;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> marks_at;  // level -> mark indices
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> names_at;  // level -> mark indices

    chain(const std::uint8_t* d, std::int64_t b, std::int64_t l) : data(d), base(b), limit(l) {
        token_start.assign(static_cast<std::size_t>((l - b) / 64 + 1), 0);
        std::unordered_map<std::int64_t, std::int64_t> last_at{{0, -1}};
        std::int64_t s = 0;
        for (std::int64_t x = b; x < l;) {
            const auto off = static_cast<std::uint64_t>(x - b);
            token_start[off / 64] |= std::uint64_t{1} << (off % 64);
            const step st = token_at(d, x, l);
            if (st.kind == tok::stop) break;
            if (st.kind != tok::other) {
                if (st.kind == tok::open) ++s;
                if (st.kind == tok::close) --s;
                const auto k = static_cast<std::int64_t>(pos.size());
                if (st.kind == tok::type_name) {
                    auto it = last_at.find(s - 2);
                    names.push_back(k);
                    below.push_back(it == last_at.end() ? -2 : it->second);
                    value.push_back(static_cast<std::int8_t>(type_value_at(d, x, l)));
                    names_at[s].push_back(k);
                }
                pos.push_back(x);
                level.push_back(s);
                marks_at[s].push_back(k);
                last_at[s] = k;
            }
            x = st.next;
        }
        after.assign(names.size(), -1);
        while (tree_size < names.size()) tree_size *= 2;
        tree.assign(2 * tree_size, INT64_MAX);
        for (std::size_t c = 0; c < names.size(); ++c) tree[tree_size + c] = below[c];
        for (std::size_t n = tree_size - 1; n >= 1; --n) tree[n] = std::min(tree[2 * n], tree[2 * n + 1]);
    }

    bool on_chain(std::int64_t x) const {
        if (x < base || x >= limit) return false;
        const auto off = static_cast<std::uint64_t>(x - base);
        return (token_start[off / 64] >> (off % 64)) & 1;
    }

    // First name index c >= c0 with below[c] <= bound, or -1.
    std::int64_t first_at_most(std::size_t node, std::size_t lo, std::size_t hi, std::size_t c0,
                               std::int64_t bound) const {
        if (hi <= c0 || tree[node] > bound) return -1;
        if (hi - lo == 1) return static_cast<std::int64_t>(lo);
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::int64_t l = first_at_most(2 * node, lo, mid, c0, bound);
        return l >= 0 ? l : first_at_most(2 * node + 1, mid, hi, c0, bound);
    }

    std::size_t name_index(std::int64_t mark) const {
        return static_cast<std::size_t>(std::lower_bound(names.begin(), names.end(), mark) - names.begin());
    }

    // The name that counts first for a walk at depth 0 before mark m, or -1.
    std::int64_t fresh(std::int64_t m) const {
        const std::size_t c0 = name_index(m);
        if (c0 >= names.size()) return -1;
        return first_at_most(1, 0, tree_size, c0, m - 2);
    }

    // The same for a walk at depth d before mark m. Until its depth first
    // falls to 0 (at the first later mark of level start - d) it is the
    // running sum itself, and only names at depth exactly 1 count.
    std::int64_t joined(std::int64_t m, std::int64_t d) const {
        if (d == 0) return fresh(m);
        const std::int64_t start = m > 0 ? level[static_cast<std::size_t>(m - 1)] : 0;
        const std::int64_t zero = first_mark(marks_at, start - d, m);
        const std::int64_t one = first_mark(names_at, start - d + 1, m);
        if (one >= 0 && (zero < 0 || one < zero)) return static_cast<std::int64_t>(name_index(one));
        return zero < 0 ? -1 : fresh(zero + 1);
    }

    static std::int64_t first_mark(const std::unordered_map<std::int64_t, std::vector<std::int64_t>>& at,
                                   std::int64_t lvl, std::int64_t m) {
        auto it = at.find(lvl);
        if (it == at.end()) return -1;
        auto k = std::lower_bound(it->second.begin(), it->second.end(), m);
        return k == it->second.end() ? -1 : *k;
    }

    // The type told by name c, searching on after it while it does not
    // decide; the answers along the way are kept.
    int decide(std::int64_t c) {
        std::vector<std::size_t> path;
        int answer = 0;
        for (;;) {
            const auto i = static_cast<std::size_t>(c);
            if (value[i] >= 0) {
                answer = value[i];
                break;
            }
            if (after[i] >= 0) {
                answer = after[i];
                break;
            }
            path.push_back(i);
            c = fresh(names[i] + 1);
            if (c < 0) break;
        }
        for (std::size_t i : path) after[i] = static_cast<std::int8_t>(answer);
        return answer;
    }

    // Bytes that are one-byte tokens of no meaning to the walk wherever they
    // stand, so a run of them is passed at once.
    struct plain_byte {
        bool operator()(std::uint8_t c) const { return c != '%' && c != '(' && c != '<' && c != '>' && c != '/'; }
    };
    static bool plain(std::uint8_t c) { return plain_byte{}(c); }
    plain_runs<plain_byte> runs{data, {}};
    std::int64_t plain_run_end(std::int64_t x) { return runs.end_of(x, limit); }

    // obj_type's search from start: walked byte by byte until it lands on
    // the chain, then looked up. Walks from many starts can enter strings
    // that nest all later ones and close far away; a string not closed
    // within a short read takes its close from the whole file's table.
    template <typename Strings>
    int type_from(std::int64_t x, Strings strings) {
        std::int64_t d = 0;
        for (;;) {
            if (on_chain(x)) {
                const auto m = std::lower_bound(pos.begin(), pos.end(), x) - pos.begin();
                const std::int64_t c = joined(m, d);
                return c < 0 ? 0 : decide(c);
            }
            step st{tok::stop, x};
            if (x < limit && data[x] == '(' && limit - x > kShortString) {
                st = token_at(data, x, x + kShortString);
                if (st.kind == tok::stop) {
                    const std::int64_t q = strings().close_of(x);
                    st = q < 0 || q >= limit ? step{tok::stop, x} : step{tok::other, q + 1};
                }
            } else if (x < limit && plain(data[x])) {
                st = {tok::other, plain_run_end(x)};
            } else {
                st = token_at(data, x, limit);
            }
            if (st.kind == tok::stop) return 0;
            if (st.kind == tok::open) ++d;
            if (st.kind == tok::close && d > 0) --d;
            if (st.kind == tok::type_name && d <= 1) {
                const int t = type_value_at(data, x, limit);
                if (t >= 0) return t;
                d = 0;  // the search starts again after the name
            }
            x = st.next;
        }
    }
};

type_finder::type_finder(const document& doc) : doc_(doc), by_end_(group_spans_by_end<chain>(doc)) {}

type_finder::~type_finder() = default;

int type_finder::type_of(const obj_entry& e) {
    const std::uint8_t* bytes = e.in_objstm ? e.bytes : nullptr;
    const std::int64_t bytes_len = e.in_objstm ? e.bytes_len : 0;
    if (e.in_objstm || e.dict_pos < 0) return obj_type(doc_.data, doc_.len, e, bytes, bytes_len);
    const std::int64_t end = direct_span_end(doc_, e);
    auto it = by_end_.find(end);
    // A span shared with no other is walked once anyway.
    if (it == by_end_.end() || it->second.count < 2 || !doc_.data)
        return obj_type(doc_.data, doc_.len, e, bytes, bytes_len);
    span_group<chain>& g = it->second;
    if (!g.walk) g.walk = std::make_unique<chain>(doc_.data, g.first_start, end);
    return g.walk->type_from(e.dict_pos, [this]() -> const string_closes& {
        if (!strings_) strings_ = std::make_unique<string_closes>(doc_.data, doc_.len);
        return *strings_;
    });
}

}  // namespace lectern
