// The content the interpreter reads: a form's own stream, or a page's
// Contents streams decoded in order and joined by one space.
#include "page/content.h"

#include <cstdlib>

#include "doc/decode_stream.h"
#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "page/dict_read.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

constexpr int kMaxContentStreams = 64;

struct stream_list {
    std::int64_t nums[kMaxContentStreams];
    int count = 0;
};

void list_add(stream_list* list, std::int64_t n) {
    if (n > 0 && list->count < kMaxContentStreams) list->nums[list->count++] = n;
}

// Reads the object numbers of a Contents array from just after its "[".
// "n g R" is one reference; a bare integer is taken as an object number of
// its own, so "[5 6]" names objects 5 and 6.
void read_array(const std::uint8_t* buf, std::int64_t end, std::int64_t pos, stream_list* list) {
    while (pos < end && buf[pos] != ']' && list->count < kMaxContentStreams) {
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
    if (!find_contents(span, &list)) return 0;

    bool any = false;
    for (int i = 0; i < list.count; ++i) {
        const obj_entry* s = find_obj(objs, list.nums[i]);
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
            continue;
        }
        const bool joined = dec_bytes(out, " ", 1) == 0 && dec_bytes(out, part.data, part.len) == 0;
        decbuf_free(&part);
        if (!joined) {
            decbuf_free(out);
            return -1;
        }
    }
    return any ? 1 : 0;
}

}  // namespace lectern
