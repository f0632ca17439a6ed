// Trailer facts: the Root number and whether an Encrypt entry is present,
// read along the chain of cross-reference sections that starts at the last
// startxref. The sections' entries are never read: objects are found by
// scanning.
#include "load/steps.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

constexpr int kMaxXrefStreams = 32;

// find_kw / find_name hits do not depend on the search start, so searches
// from increasing starts can reuse the previous hit while it still lies
// ahead. This keeps many trailer keywords with one far-away startxref (or
// none) linear.
template <typename Search>
class forward_search {
public:
    explicit forward_search(Search s) : search_(s) {}
    std::int64_t from(std::int64_t start) {
        if (!valid_ || start < start_ || (hit_ >= 0 && hit_ < start)) {
            hit_ = search_(start);
            start_ = start;
            valid_ = true;
        }
        return hit_;
    }

private:
    Search search_;
    std::int64_t start_ = 0;
    std::int64_t hit_ = -1;
    bool valid_ = false;
};

// The integer after a name of name_len bytes at at, bounded by end; -1
// when none can be read.
std::int64_t value_after(const std::uint8_t* data, std::int64_t end, std::int64_t at,
                         std::int64_t name_len, bool* ok) {
    std::int64_t i = skip_ws(data, at + name_len, end);
    const std::int64_t before = i;
    const std::int64_t v = parse_int_at(data, end, &i);
    *ok = i != before;
    return v;
}

// Reads the dictionary of the cross-reference stream whose "obj" keyword
// ends at r0; returns the Prev offset to follow, or -1.
std::int64_t read_xref_stream_dict(document* doc, std::int64_t r0) {
    const std::uint8_t* data = doc->data;
    const std::int64_t len = doc->len;
    const std::int64_t r = skip_ws(data, r0, len);
    std::int64_t end = len;
    if (r < len && data[r] == '<') {
        const std::int64_t s = dict_stream_kw(data, len, r);
        if (s > 0) end = s;
    }
    std::int64_t prev = -1;
    const std::int64_t at_prev = find_name(data, len, r, end, "Prev");
    if (at_prev >= 0) {
        bool ok = false;
        const std::int64_t v = value_after(data, end, at_prev, 5, &ok);
        if (ok && v >= 0 && v < len) prev = v;
    }
    if (doc->root_num == -1) {
        const std::int64_t at_root = find_name(data, len, r, end, "Root");
        if (at_root >= 0) {
            bool ok = false;
            const std::int64_t v = value_after(data, end, at_root, 5, &ok);
            if (ok && v >= 0) doc->root_num = v;
        }
    }
    if (find_name(data, len, r, end, "Encrypt") >= 0) doc->encrypted = 1;
    return prev;
}

// The offset after "obj" when x starts "<int> [<int>] obj", else -1.
std::int64_t xref_stream_header(const std::uint8_t* data, std::int64_t len, std::int64_t x) {
    std::int64_t i = x;
    while (i < len && is_digit(data[i])) ++i;
    i = skip_ws(data, i, len);
    std::int64_t j = i;
    parse_int_at(data, len, &j);
    if (j != i) i = skip_ws(data, j, len);
    return kw_at(data, i, len, "obj") ? i + 3 : -1;
}

// Every trailer at or after the xref keyword at x. The last trailer naming
// a usable Root decides; any Encrypt sets the flag.
void read_classic_trailers(document* doc, std::int64_t x) {
    const std::uint8_t* data = doc->data;
    const std::int64_t len = doc->len;
    auto next_startxref = forward_search([&](std::int64_t s) { return find_kw(data, len, s, "startxref"); });
    auto next_encrypt = forward_search([&](std::int64_t s) { return find_name(data, len, s, len, "Encrypt"); });
    // The first Root occurrence at or after s whose value reads as >= 0.
    // The range end is a whole-word startxref (or the file's end), so a
    // value read up to the file's end reads the same as one bounded there.
    std::int64_t root_value = -1;
    auto next_root = forward_search([&](std::int64_t s) {
        for (std::int64_t at = find_name(data, len, s, len, "Root"); at >= 0;
             at = find_name(data, len, at + 1, len, "Root")) {
            bool ok = false;
            const std::int64_t v = value_after(data, len, at, 5, &ok);
            if (ok && v >= 0) {
                root_value = v;
                return at;
            }
        }
        return std::int64_t{-1};
    });

    for (std::int64_t t = find_kw(data, len, x + 4, "trailer"); t >= 0;
         t = find_kw(data, len, t + 1, "trailer")) {
        const std::int64_t p = skip_ws(data, t + 7, len);
        if (p >= len) continue;
        std::int64_t end = next_startxref.from(p);
        if (end < 0) end = len;
        if (p >= end || data[p] != '<') continue;
        const std::int64_t at_root = next_root.from(p);
        if (at_root >= 0 && at_root + 5 <= end) doc->root_num = root_value;
        const std::int64_t at_enc = next_encrypt.from(p);
        if (at_enc >= 0 && at_enc + 8 <= end) doc->encrypted = 1;
    }
}

}  // namespace

void read_trailer_facts(document* doc) {
    const std::uint8_t* data = doc->data;
    const std::int64_t len = doc->len;
    std::int64_t last = -1;
    for (std::int64_t at = find_kw(data, len, 0, "startxref"); at >= 0;
         at = find_kw(data, len, at + 9, "startxref"))
        last = at;
    if (last < 0) return;
    std::int64_t after = last + 9;
    std::int64_t x = parse_int_at(data, len, &after);
    if (x < 0 || x >= len) return;

    int dicts_read = 0;
    for (;;) {
        x = skip_ws(data, x, len);
        if (x >= len) return;
        if (kw_at(data, x, len, "xref")) {
            read_classic_trailers(doc, x);
            return;
        }
        if (!is_digit(data[x])) return;
        const std::int64_t r = xref_stream_header(data, len, x);
        if (r < 0) return;
        const std::int64_t prev = read_xref_stream_dict(doc, r);
        ++dicts_read;
        if (prev < 0 || dicts_read >= kMaxXrefStreams) return;
        x = prev;
    }
}

}  // namespace lectern
