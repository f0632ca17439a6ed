// DW and W of a Type0 font's descendant.
#include <cstdlib>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "fonts/code_claims.h"
#include "fonts/font_steps.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

constexpr std::int64_t kMaxCid = 0xFFFF;
constexpr std::int64_t kFirstOps = 4096;

// One write of W: codes first..last (already cut to 0xFFFF) get width w,
// cut to 16 bits as cid_widths holds it.
struct w_op {
    std::uint16_t first;
    std::uint16_t last;
    std::int16_t w;
};

// The writes of W in file order; they are applied newest first at the end
// (code_claims.h). failed: growth failed, so reading ends and the writes
// collected so far stay.
struct w_ops {
    w_op* ops = nullptr;
    std::int64_t count = 0;
    std::int64_t cap = 0;
    std::int64_t highest = -1;
    bool failed = false;

    w_ops() = default;
    w_ops(const w_ops&) = delete;
    w_ops& operator=(const w_ops&) = delete;
    ~w_ops() { std::free(ops); }

    void store(std::int64_t first, std::int64_t last, std::int64_t width) {
        if (failed || first < 0 || first > kMaxCid || last < first) return;
        if (last > kMaxCid) last = kMaxCid;
        if (count == cap && !grow()) return;
        ops[count++] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last),
                        static_cast<std::int16_t>(width)};
        if (last > highest) highest = last;
    }

    bool grow() {
        const std::int64_t n = cap ? cap * 2 : kFirstOps;
        void* p = std::realloc(ops, static_cast<std::size_t>(n) * sizeof(w_op));
        if (!p) {
            failed = true;
            return false;
        }
        ops = static_cast<w_op*>(p);
        cap = n;
        return true;
    }
};

std::int64_t read_dw(const dict_span& d) {
    std::int64_t from = d.start;
    for (;;) {
        const std::int64_t key = find_name(d.buf, d.end, from, d.end, "DW");
        if (key < 0) return 1000;
        std::int64_t p = skip_ws(d.buf, key + 3, d.end);
        if (p < d.end && d.buf[p] == '[') p = skip_ws(d.buf, p + 1, d.end);
        const std::int64_t v = parse_int_at(d.buf, d.end, &p);
        if (v > 0) return v;
        from = key + 1;
    }
}

// The "[" form of W: a start code and the widths of it and the codes after.
std::int64_t read_run(const num_list& l, std::int64_t p, bool has_start, std::int64_t code,
                      w_ops* t) {
    p = skip_ws(l.buf, p + 1, l.end);
    while (p < l.end && l.buf[p] != ']' && !t->failed) {
        bool ok = false;
        const std::int64_t w = read_width_number(l.buf, l.end, &p, &ok);
        if (ok && w >= 0 && has_start) {
            t->store(code, code, w);
            if (code <= kMaxCid) ++code;
        }
        p = skip_ws(l.buf, p, l.end);
    }
    return p < l.end ? p + 1 : l.end;
}

void read_w_list(const num_list& l, w_ops* t) {
    std::int64_t pending[2];
    int npending = 0;
    std::int64_t p = l.pos;
    while (!t->failed) {
        p = skip_ws(l.buf, p, l.end);
        if (p >= l.end || l.buf[p] == ']') return;
        if (l.buf[p] == '[') {
            const bool has_start = npending > 0;
            p = read_run(l, p, has_start, has_start ? pending[npending - 1] : 0, t);
            npending = 0;
            continue;
        }
        bool ok = false;
        const std::int64_t v = read_width_number(l.buf, l.end, &p, &ok);
        if (!ok || v < 0) continue;
        if (npending < 2) {
            pending[npending++] = v;
            continue;
        }
        // first last width: one width for a whole range of codes.
        const std::int64_t first = pending[0];
        const std::int64_t last = pending[1];
        if (first <= last && last - first <= kMaxCid) t->store(first, last, v);
        npending = 0;
    }
}

// Where the W list stands: inline after the key, or an array by reference.
bool find_w_list(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                 const dict_span& d, num_list* out) {
    const std::int64_t key = find_name(d.buf, d.end, d.start, d.end, "W");
    if (key < 0) return false;
    std::int64_t p = skip_ws(d.buf, key + 2, d.end);
    if (p >= d.end) return false;
    if (d.buf[p] == '[') {
        *out = {d.buf, skip_ws(d.buf, p + 1, d.end), d.end};
        return true;
    }
    if (!is_digit(d.buf[p])) return false;
    const std::int64_t num = parse_int_at(d.buf, d.end, &p);
    return array_object_list(data, len, objs, num, out);
}

}  // namespace

void read_cid_widths(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                     const dict_span& desc, font_info* f) {
    f->default_width = read_dw(desc);
    num_list list;
    if (!find_w_list(data, len, objs, desc, &list)) return;
    w_ops t;
    read_w_list(list, &t);
    if (t.failed) f->short_of_memory = 1;
    if (t.highest < 0) return;
    const std::int64_t count = t.highest + 1;
    code_claims claims(t.highest);
    auto* w = static_cast<std::int16_t*>(std::malloc(static_cast<std::size_t>(count) * sizeof(std::int16_t)));
    if (!w || !claims.ok()) {
        std::free(w);
        f->short_of_memory = 1;
        return;
    }
    for (std::int64_t i = 0; i < count; ++i) w[i] = -1;
    // Newest first: a code keeps the width of the last entry that names it.
    for (std::int64_t i = t.count - 1; i >= 0; --i) {
        const w_op& op = t.ops[i];
        for (std::int64_t c = claims.first_free(op.first); c <= op.last;
             c = claims.first_free(c + 1)) {
            w[c] = op.w;
            claims.claim(c);
        }
    }
    f->cid_widths = w;
    f->cid_width_count = static_cast<std::int32_t>(count);
}

}  // namespace lectern
