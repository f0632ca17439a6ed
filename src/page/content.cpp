// The content the interpreter reads: a form's own stream, or a page's
// Contents streams decoded in order and joined by one space.
#include "page/content.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "doc/decode_stream.h"
#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "filters/filter_chain.h"
#include "page/dict_read.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// The object numbers of a Contents array, in order. failed tells that
// memory ran out while they were read.
struct stream_list {
    std::int64_t* nums = nullptr;
    std::int64_t count = 0;
    std::int64_t cap = 0;
    bool failed = false;
    stream_list() = default;
    stream_list(const stream_list&) = delete;
    stream_list& operator=(const stream_list&) = delete;
    ~stream_list() { std::free(nums); }
};

void list_add(stream_list* list, std::int64_t n) {
    if (n <= 0 || list->failed) return;
    if (list->count == list->cap) {
        const std::int64_t want = list->cap ? list->cap * 2 : 64;
        void* p = std::realloc(list->nums, static_cast<std::size_t>(want) * sizeof *list->nums);
        if (!p) {
            list->failed = true;
            return;
        }
        list->nums = static_cast<std::int64_t*>(p);
        list->cap = want;
    }
    list->nums[list->count++] = n;
}

// Reads the object numbers of a Contents array from just after its "[".
// "n g R" is one reference; a bare integer is taken as an object number of
// its own, so "[5 6]" names objects 5 and 6.
void read_array(const std::uint8_t* buf, std::int64_t end, std::int64_t pos, stream_list* list) {
    while (pos < end && buf[pos] != ']') {
        if (!is_digit(buf[pos])) {
            ++pos;
            continue;
        }
        const std::int64_t n = parse_int_at(buf, end, &pos);
        const std::int64_t after_n = pos;
        std::int64_t q = skip_ws(buf, pos, end);
        if (q < end && is_digit(buf[q])) {
            parse_int_at(buf, end, &q);
            q = skip_ws(buf, q, end);
        }
        list_add(list, n);
        if (q < end && buf[q] == 'R' && (q + 1 >= end || !is_word(buf[q + 1])))
            pos = q + 1;
        else
            pos = after_n;
    }
}

// The first Contents value that names at least one object.
bool find_contents(const dict_span& span, stream_list* list) {
    for (std::int64_t k = find_name(span.buf, span.end, span.start, span.end, "Contents"); k >= 0;
         k = find_name(span.buf, span.end, k + 1, span.end, "Contents")) {
        const std::int64_t v = skip_ws(span.buf, k + 9, span.end);
        if (v >= span.end) continue;
        if (span.buf[v] == '[') {
            read_array(span.buf, span.end, v + 1, list);
            if (list->count > 0) return true;
        } else if (is_digit(span.buf[v])) {
            const std::int64_t n = positive_int_at(span.buf, span.end, v);
            if (n > 0) {
                list_add(list, n);
                return true;
            }
        }
    }
    return false;
}

// Where the streams that an array names more than once were joined, so that
// each is decoded once: sorted distinct numbers, each with its part.
struct joined_part {
    std::uint64_t at = 0;  // the stream's first byte in the content
    std::uint64_t len = 0;
    std::int8_t state = 0;  // 0 not yet met, 1 joined, -1 not usable
    bool many = false;      // named more than once
};

struct repeat_table {
    std::int64_t* nums = nullptr;
    joined_part* parts = nullptr;
    std::int64_t count = 0;
    repeat_table() = default;
    repeat_table(const repeat_table&) = delete;
    repeat_table& operator=(const repeat_table&) = delete;
    ~repeat_table() {
        std::free(nums);
        std::free(parts);
    }

    // False when memory ran out.
    bool build(const stream_list& list) {
        const auto n = static_cast<std::size_t>(list.count);
        nums = static_cast<std::int64_t*>(std::malloc(n * sizeof *nums));
        parts = static_cast<joined_part*>(std::calloc(n, sizeof *parts));
        if (!nums || !parts) return false;
        std::copy(list.nums, list.nums + list.count, nums);
        std::sort(nums, nums + list.count);
        for (std::int64_t i = 0; i < list.count; ++i) {
            if (count > 0 && nums[count - 1] == nums[i]) {
                parts[count - 1].many = true;
                continue;
            }
            nums[count++] = nums[i];
        }
        return true;
    }

    // The part of a number named more than once, else null.
    joined_part* find(std::int64_t num) {
        const std::int64_t* at = std::lower_bound(nums, nums + count, num);
        joined_part* p = parts + (at - nums);
        return at != nums + count && *at == num && p->many ? p : nullptr;
    }
};

// Appends a space and the n bytes at `at` of the content itself; -1 when
// memory ran out (content unchanged). Room is made first, since the bytes
// come from the storage that grows.
int append_own(decbuf* out, std::uint64_t at, std::uint64_t n) {
    const std::uint64_t need = out->len + n + 2;
    if (need > out->cap) {
        std::uint64_t cap = out->cap ? out->cap : kFirstBufferCap;
        while (cap < need) {
            if (cap > UINT64_MAX / 2) return -1;
            cap *= 2;
        }
        void* p = std::realloc(out->data, cap);
        if (!p) return -1;
        out->data = static_cast<std::uint8_t*>(p);
        out->cap = cap;
    }
    out->data[out->len] = ' ';
    if (n) std::memcpy(out->data + out->len + 1, out->data + at, n);
    out->len += n + 1;
    out->data[out->len] = 0;
    return 0;
}

}  // namespace

int get_page_content(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                     const obj_entry& e, decbuf* out) {
    dict_span span;
    const bool has_span = dict_span_of(data, len, e, &span);
    if (e.has_stream && has_span &&
        find_name(span.buf, span.end, span.start, span.end, "XObject") >= 0)
        return decode_stream(data, len, e, out);
    if (!has_span) return 0;

    stream_list list;
    const bool found = find_contents(span, &list);
    if (list.failed) return -1;
    if (!found) return 0;
    repeat_table repeats;
    if (list.count > 1 && !repeats.build(list)) return -1;

    // A stream named again is copied from where it was first joined. Such
    // copies add at most kMaxStreamBytes to a page, so that an array naming
    // one large stream many times stays linear.
    std::uint64_t repeated = 0;
    bool any = false;
    for (std::int64_t k = 0; k < list.count; ++k) {
        joined_part* again = repeats.find(list.nums[k]);
        if (again && again->state != 0) {
            if (again->state < 0 || again->len > static_cast<std::uint64_t>(kMaxStreamBytes) - repeated) continue;
            repeated += again->len;
            if (append_own(out, again->at, again->len) != 0) {
                decbuf_free(out);
                return -1;
            }
            continue;
        }
        if (again) again->state = -1;
        const obj_entry* s = find_obj(objs, list.nums[k]);
        if (!s) continue;
        decbuf part;
        const int got = decode_stream(data, len, *s, &part);
        if (got < 0) {
            decbuf_free(out);
            return -1;
        }
        if (got != 1) continue;
        if (!any) {
            *out = part;  // the first stream's storage becomes the content
            any = true;
            if (again) *again = {0, out->len, 1, true};
            continue;
        }
        const std::uint64_t before = out->len;
        const std::uint64_t part_len = part.len;
        const bool joined = dec_bytes(out, " ", 1) == 0 && dec_bytes(out, part.data, part.len) == 0;
        decbuf_free(&part);
        if (!joined) {
            decbuf_free(out);
            return -1;
        }
        if (again) *again = {before + 1, part_len, 1, true};
    }
    return any ? 1 : 0;
}

}  // namespace lectern
