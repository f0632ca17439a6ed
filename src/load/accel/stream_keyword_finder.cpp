#include "load/accel/stream_keyword_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "load/accel/plain_runs.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

enum class tok { other, open, close, fail };

struct step {
    tok kind;
    std::int64_t next;
};

// A nesting walk (dictionary "<<" / ">>", or string "(" / ")") that ends at
// the first closing token bringing the depth back to 0. One recorded chain
// is kept: its token positions, the depth after each token (relative to the
// chain's start) and, per depth, the indices of closing tokens reaching it.
class walk_memo {
public:
    // Position of the closing token that ends the walk from start, or -1
    // when the walk fails (the step function said so).
    template <typename Step>
    std::int64_t run(std::int64_t start, Step step_at) {
        spos_.clear();
        sdepth_.clear();
        sclose_.clear();
        std::int64_t cur = start;
        std::int64_t d = 0;
        for (;;) {
            const std::int64_t m = chain_index(cur);
            if (m >= 0) return follow(m, d, step_at);
            const step s = step_at(cur);
            if (s.kind == tok::fail) {
                adopt(true, -1);
                return -1;
            }
            if (s.kind == tok::open) ++d;
            if (s.kind == tok::close) --d;
            spos_.push_back(cur);
            sdepth_.push_back(d);
            sclose_.push_back(s.kind == tok::close);
            if (s.kind == tok::close && d == 0) {
                adopt(false, s.next);
                return cur;
            }
            cur = s.next;
        }
    }

private:
    // Short walks cost little to repeat; recording them would only replace
    // a long chain that later walks may still meet.
    static constexpr std::size_t kMinRecorded = 64;

    // Index of the recorded token at position p; the chain's length when p
    // is the successor of its last token (so the chain can be extended);
    // -1 when p is not on the chain.
    std::int64_t chain_index(std::int64_t p) const {
        if (pos_.empty() || p < pos_.front()) return -1;
        if (p > pos_.back()) return (!failed_ && p == next_) ? static_cast<std::int64_t>(pos_.size()) : -1;
        auto it = std::lower_bound(pos_.begin(), pos_.end(), p);
        return *it == p ? it - pos_.begin() : -1;
    }

    // The walk has depth d on reaching token m of the chain. It ends at the
    // first closing token k >= m whose chain depth is depth_before(m) - d.
    template <typename Step>
    std::int64_t follow(std::int64_t m, std::int64_t d, Step step_at) {
        const std::int64_t before = m > 0 ? depth_[static_cast<std::size_t>(m - 1)] : 0;
        const std::int64_t target = before - d;
        if (auto it = closes_.find(target); it != closes_.end()) {
            auto k = std::lower_bound(it->second.begin(), it->second.end(), m);
            if (k != it->second.end()) return pos_[static_cast<std::size_t>(*k)];
        }
        if (failed_) return -1;
        std::int64_t cur = next_;
        std::int64_t rd = depth_.empty() ? 0 : depth_.back();
        for (;;) {
            const step s = step_at(cur);
            if (s.kind == tok::fail) {
                failed_ = true;
                return -1;
            }
            if (s.kind == tok::open) ++rd;
            if (s.kind == tok::close) --rd;
            pos_.push_back(cur);
            depth_.push_back(rd);
            next_ = s.next;
            if (s.kind == tok::close) {
                closes_[rd].push_back(static_cast<std::int64_t>(pos_.size() - 1));
                if (rd == target) return cur;
            }
            cur = s.next;
        }
    }

    void adopt(bool failed, std::int64_t next) {
        if (spos_.size() < kMinRecorded) return;
        pos_.swap(spos_);
        depth_.swap(sdepth_);
        closes_.clear();
        for (std::size_t k = 0; k < pos_.size(); ++k)
            if (sclose_[k]) closes_[depth_[k]].push_back(static_cast<std::int64_t>(k));
        failed_ = failed;
        next_ = next;
    }

    std::vector<std::int64_t> pos_;
    std::vector<std::int64_t> depth_;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> closes_;
    bool failed_ = false;
    std::int64_t next_ = -1;

    std::vector<std::int64_t> spos_;
    std::vector<std::int64_t> sdepth_;
    std::vector<bool> sclose_;
};

}  // namespace

struct stream_keyword_finder::impl {
    const std::uint8_t* data;
    std::int64_t len;
    walk_memo dicts;
    walk_memo strings;
    // Bytes other than '<', '>' and '(' are plain tokens to a dictionary
    // walk, so a run of them is passed as one token.
    struct plain_byte {
        bool operator()(std::uint8_t c) const { return c != '<' && c != '>' && c != '('; }
    };
    plain_runs<plain_byte> runs;

    // One token of a literal string: a backslash passes the byte after it.
    step string_step(std::int64_t x) const {
        if (x >= len) return {tok::fail, 0};
        const std::uint8_t c = data[x];
        if (c == '\\') return x + 1 >= len ? step{tok::fail, 0} : step{tok::other, x + 2};
        if (c == '(') return {tok::open, x + 1};
        if (c == ')') return {tok::close, x + 1};
        return {tok::other, x + 1};
    }

    // One token of a dictionary walk; a string is one token, and the data
    // ending in it or right after it fails the walk.
    step dict_step(std::int64_t x) {
        if (x >= len) return {tok::fail, 0};
        const std::uint8_t c = data[x];
        if (c == '<' || c == '>') {
            if (x + 1 >= len) return {tok::fail, 0};
            if (data[x + 1] == c) return {c == '<' ? tok::open : tok::close, x + 2};
            return {tok::other, x + 1};
        }
        if (c == '(') {
            if (x + 1 >= len) return {tok::fail, 0};
            const std::int64_t t = strings.run(x, [this](std::int64_t p) { return string_step(p); });
            if (t < 0 || t + 1 >= len) return {tok::fail, 0};
            return {tok::other, t + 1};
        }
        return {tok::other, plain_run_end(x)};
    }

    std::int64_t plain_run_end(std::int64_t x) { return runs.end_of(x, len); }
};

stream_keyword_finder::stream_keyword_finder(const std::uint8_t* data, std::int64_t len)
    : impl_(new impl{data, len, {}, {}, {data, {}}}) {}

stream_keyword_finder::~stream_keyword_finder() = default;

namespace {

constexpr std::int64_t kUndecided = -2;

// Nonzero when one of the eight bytes at p is '<', '>' or '('.
std::uint64_t has_dict_token8(const std::uint8_t* p) {
    constexpr std::uint64_t kLanes = 0x0101010101010101;
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    // A lane of x is zero exactly where the byte equals the one tested for.
    const auto has_zero = [](std::uint64_t x) { return (x - kLanes) & ~x & (0x80 * kLanes); };
    return has_zero(w ^ ('<' * kLanes)) | has_zero(w ^ ('>' * kLanes)) | has_zero(w ^ ('(' * kLanes));
}

// dict_stream_kw's walk over at most kShortWalk bytes from pos, and not
// past walk_end where that lies in between: the
// position of its closing ">>", -1 where the walk fails, or kUndecided when
// it meets a string, nests deeper than kShortDepth, meets more than
// kShortBrackets of '<' and '>' or runs longer. Most dictionaries end this
// way without the memo's lookups; each walk costs at most kShortWalk bytes,
// and the brackets hostile files pile up make it give up sooner.
constexpr std::int64_t kShortWalk = 256;
constexpr std::int64_t kShortDepth = 4;
constexpr std::int64_t kShortBrackets = 12;
std::int64_t short_walk(const std::uint8_t* data, std::int64_t len, std::int64_t pos, std::int64_t walk_end) {
    std::int64_t end = len - pos > kShortWalk ? pos + kShortWalk : len;
    if (walk_end >= pos && walk_end < end) end = walk_end;
    std::int64_t depth = 0;
    std::int64_t brackets = kShortBrackets;
    std::int64_t i = pos;
    while (i < end) {
        if (end - i >= 8) {
            const std::uint64_t tokens = has_dict_token8(data + i);
            if (!tokens) {
                i += 8;
                continue;
            }
            // The lowest marked lane is a token for certain (marks above a
            // true one may be false), and in memory order it is the first
            // byte only where the low lane comes first.
            if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(tokens) / 8;
        }
        const std::uint8_t c = data[i];
        if (c == '<' || c == '>') {
            if (i + 1 >= len) return -1;
            if (--brackets < 0) return kUndecided;
            if (data[i + 1] != c) {
                ++i;
                continue;
            }
            if (c == '<') {
                if (++depth > kShortDepth) return kUndecided;
            } else if (--depth == 0) {
                return i;
            }
            i += 2;
            continue;
        }
        if (c == '(') return kUndecided;
        ++i;
    }
    return kUndecided;
}

}  // namespace

std::int64_t stream_keyword_finder::find(std::int64_t pos, std::int64_t walk_end) {
    if (pos < 0) pos = 0;
    impl& m = *impl_;
    std::int64_t t = short_walk(m.data, m.len, pos, walk_end);
    if (t == kUndecided) t = m.dicts.run(pos, [&m](std::int64_t p) { return m.dict_step(p); });
    if (t < 0) return -1;
    const std::int64_t s = skip_ws(m.data, t + 2, m.len);
    return kw_at(m.data, s, m.len, "stream") ? s : -1;
}

}  // namespace lectern
