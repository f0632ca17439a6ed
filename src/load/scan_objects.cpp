// The header scan: every "obj" keyword preceded by "<number> <generation>"
// becomes an entry. Cross-reference tables are never used to find objects.
#include <vector>

#include "load/accel/stream_keyword_finder.h"
#include "load/steps.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Offset of the first digit of the object number of a header whose "obj"
// keyword is at p, with the number in *num; -1 when p is no header. The
// backward walks use the C isspace set, which includes VT.
std::int64_t header_start(const std::uint8_t* data, std::int64_t p, std::int64_t* num) {
    if (p < 2) return -1;
    std::int64_t j = p - 1;
    while (j > 0 && is_c_space(data[j])) --j;
    if (j == 0 || !is_digit(data[j])) return -1;
    while (is_digit(data[j])) {
        if (j == 0) return -1;
        --j;
    }
    if (!is_c_space(data[j])) return -1;
    while (j > 0 && is_c_space(data[j])) --j;
    if (!is_digit(data[j])) return -1;
    const std::int64_t last = j;
    while (j > 0 && is_digit(data[j - 1])) --j;
    if (j > 0 && is_word(data[j - 1])) return -1;
    std::uint64_t v = 0;
    for (std::int64_t k = j; k <= last; ++k) v = v * 10 + static_cast<std::uint64_t>(data[k] - '0');
    *num = static_cast<std::int64_t>(v);
    return *num >= 1 ? j : -1;
}

// First byte of stream data after the "stream" keyword at s: past one
// CR LF, LF or CR after optional spaces and tabs; else one byte past it.
std::int64_t stream_data_start(const std::uint8_t* data, std::int64_t len, std::int64_t s) {
    const std::int64_t e = s + 6;
    if (e >= len) return e;
    std::int64_t i = e;
    while (i < len && (data[i] == ' ' || data[i] == '\t')) ++i;
    if (i >= len) return e + 1;
    if (data[i] == '\r') return (i + 1 < len && data[i + 1] == '\n') ? i + 2 : i + 1;
    if (data[i] == '\n') return i + 1;
    return e + 1;
}

}  // namespace

void scan_objects(document* doc, object_keywords& keywords) {
    const std::uint8_t* data = doc->data;
    const std::int64_t len = doc->len;
    keyword_positions& endobjs = keywords.endobj;
    stream_keyword_finder streams(data, len);
    // Headers whose dictionaries run into one another share a stream
    // keyword; the blanks after it are passed once.
    std::int64_t last_s = -1;
    std::int64_t last_data_pos = -1;
    const std::vector<std::int64_t>& objs = keywords.obj.at;
    for (std::size_t k = 0; k < objs.size(); ++k) {
        const std::int64_t p = objs[k];
        if (p > len - 4) break;
        obj_entry e;
        e.hdr_pos = header_start(data, p, &e.num);
        if (e.hdr_pos < 0) continue;
        const std::int64_t q = skip_ws(data, p + 3, len);
        if (q < len && data[q] == '<') {
            e.dict_pos = q;
            // An ordinary dictionary closes before the next "obj" keyword.
            const std::int64_t s = streams.find(q, k + 1 < objs.size() ? objs[k + 1] : -1);
            if (s >= 0) {
                e.stream_pos = s;
                e.has_stream = 1;
                if (s != last_s) {
                    last_s = s;
                    last_data_pos = stream_data_start(data, len, s);
                }
                e.data_pos = last_data_pos;
                if (!objvec_push(&doc->objs, e)) doc->alloc_failed = 1;
                continue;
            }
            e.endobj_pos = endobjs.next_from(q);
        } else {
            e.endobj_pos = endobjs.next_from(p + 3);
        }
        if (e.endobj_pos >= 0 && !objvec_push(&doc->objs, e)) doc->alloc_failed = 1;
    }
}

}  // namespace lectern
