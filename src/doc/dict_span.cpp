#include "doc/dict_span.h"

namespace lectern {

bool dict_span_of(const std::uint8_t* data, std::int64_t len, const obj_entry& e, dict_span* out) {
    const std::uint8_t* buf = e.in_objstm ? e.bytes : data;
    const std::int64_t limit = e.in_objstm ? e.bytes_len : len;
    const std::int64_t start = e.in_objstm ? 0 : e.dict_pos;
    if (!buf || start < 0 || start > limit) return false;
    std::int64_t end = e.in_objstm ? limit : e.stream_pos > 0 ? e.stream_pos : e.endobj_pos > 0 ? e.endobj_pos : len;
    if (end > limit) end = limit;
    if (end < start) end = start;
    *out = {buf, start, end};
    return true;
}

}  // namespace lectern
