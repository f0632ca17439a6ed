#include "doc/obj_type.h"

#include <cstring>

#include "doc/dict_span.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {

int type_value_at(const std::uint8_t* buf, std::int64_t at, std::int64_t end) {
    const std::int64_t v = skip_ws(buf, at + 5, end);
    if (v + 5 > end || std::memcmp(buf + v, "/Page", 5) != 0) return -1;
    const std::int64_t after = v + 5;
    if (after == end || !is_word(buf[after])) return kObjPage;
    if (buf[after] == 's' && (after + 1 == end || !is_word(buf[after + 1]))) return kObjPages;
    return 0;
}

int obj_type(const std::uint8_t* file, std::int64_t file_len, const obj_entry& e,
             const std::uint8_t* obj_bytes, std::int64_t obj_len) {
    // A direct object that does not begin with '<' has no dictionary and so
    // no Type. Searching from offset 0 instead would type it by the
    // dictionaries of the objects before it (an array of kids would become
    // a Pages node).
    dict_span s;
    if (e.in_objstm) {
        obj_entry own = e;
        own.bytes = obj_bytes;
        own.bytes_len = obj_len;
        if (!dict_span_of(file, file_len, own, &s)) return 0;
    } else if (!dict_span_of(file, file_len, e, &s)) {
        return 0;
    }
    const std::uint8_t* buf = s.buf;
    const std::int64_t start = s.start;
    const std::int64_t end = s.end;
    if (end <= 0) return 0;

    // Only the first top-level /Type whose value starts with /Page decides;
    // other /Type values are passed over.
    for (std::int64_t at = find_name_top(buf, end, start, end, "Type"); at >= 0;
         at = find_name_top(buf, end, at + 1, end, "Type")) {
        const int t = type_value_at(buf, at, end);
        if (t >= 0) return t;
    }
    return 0;
}

}  // namespace lectern
