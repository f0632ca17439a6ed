// The byte range of an object's dictionary, which every reader of a
// dictionary searches. The rule is written once, here: a compressed
// object's own bytes from 0 to their end; a direct object's file bytes from
// dict_pos to its "stream" keyword, else to its "endobj", else to the end
// of the file.
#pragma once

#include <cstdint>

#include "doc/document.h"

namespace lectern {

// buf[start, end): start <= end, and end within the bytes buf points into.
struct dict_span {
    const std::uint8_t* buf = nullptr;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The dictionary span of e in the file's len bytes at data. False when e
// has no dictionary (a direct object with dict_pos < 0, or no bytes to read).
// The ends are clamped to the bytes the span lies in, though the loader's
// positions always lie inside them. Inline: the loader asks it of every
// object of the index.
inline bool dict_span_of(const std::uint8_t* data, std::int64_t len, const obj_entry& e, dict_span* out) {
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

// Where a direct object's own bytes end, past any stream keyword: its
// "endobj", else the end of the file. For searches over a whole object
// whose range must end at a whole-word keyword (load/accel/hits.h).
inline std::int64_t direct_object_end(std::int64_t len, const obj_entry& e) {
    return e.endobj_pos > 0 ? e.endobj_pos : len;
}

}  // namespace lectern
