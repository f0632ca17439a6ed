// Where each stream's data ends. A Length is trusted only when the
// endstream keyword really follows the data it describes; otherwise the
// first endstream keyword after the data decides.
#include <cstring>

#include "doc/lookup.h"
#include "load/accel/hit_answers.h"
#include "load/steps.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

constexpr std::int64_t kNoLength = -1;

// An indirect Length: the integer that forms the body of object num, read
// from its header on. Streams and missing objects give kNoLength; so do
// compressed objects, which are not expanded yet.
std::int64_t length_from_object(const document& doc, std::int64_t num) {
    const obj_entry* t = find_obj(doc.objs, num);
    if (!t || t->has_stream || t->hdr_pos < 0) return kNoLength;
    const std::uint8_t* data = doc.data;
    const std::int64_t len = doc.len;
    std::int64_t i = t->hdr_pos;
    while (i < len && is_digit(data[i])) ++i;
    i = skip_ws(data, i, len);
    while (i < len && is_digit(data[i])) ++i;
    i = skip_ws(data, i, len);
    if (kw_at(data, i, len, "obj")) i = skip_ws(data, i + 3, len);
    const std::int64_t before = i;
    const std::int64_t v = parse_int_at(data, len, &i);
    if (i == before || v < 0) return kNoLength;
    return v;
}

// Whether an 'R' at i ends a reference: last byte of the range, or
// followed by a byte that is not a letter or digit.
bool ref_mark_at(const std::uint8_t* data, std::int64_t i, std::int64_t end) {
    return i < end && data[i] == 'R' && (i + 1 == end || !is_word(data[i + 1]));
}

constexpr std::int64_t kNextOccurrence = -2;

// What the Length occurrence at `at` says for a dictionary ending at dend:
// a candidate length, kNoLength (search for the keyword) or
// kNextOccurrence (look at the next occurrence).
std::int64_t length_occurrence(const document& doc, std::int64_t at, std::int64_t dend) {
    const std::uint8_t* data = doc.data;
    std::int64_t i = skip_ws(data, at + 7, dend);
    if (i >= dend) return kNoLength;
    const std::uint8_t c = data[i];
    if (c == '[') {
        std::int64_t last = -1;
        ++i;
        while (i < dend && data[i] != ']') {
            std::int64_t j = i;
            const std::int64_t v = parse_int_at(data, dend, &j);
            if (j == i) {
                ++i;
                continue;
            }
            if (v >= 0) last = v;
            i = j;
        }
        return last >= 0 ? last : kNextOccurrence;
    }
    if (is_digit(c) || c == '-') {
        std::int64_t j = i;
        const std::int64_t v = parse_int_at(data, dend, &j);
        if (j == i || v < 0) return kNextOccurrence;
        std::int64_t g = skip_ws(data, j, dend);
        const std::int64_t gen_at = g;
        parse_int_at(data, dend, &g);
        if (g != gen_at) {
            g = skip_ws(data, g, dend);
            if (ref_mark_at(data, g, dend)) return length_from_object(doc, v);
        }
        return v;
    }
    return kNextOccurrence;
}

// The candidate length from a dictionary's Length entries, or kNoLength
// when the keyword search must decide.
class length_reader {
public:
    length_reader(const document& doc, const name_positions& lengths) : doc_(doc), hits_(lengths) {}

    std::int64_t candidate(const obj_entry& e) {
        const std::int64_t dend = e.stream_pos;
        return answers_.first(hits_, e.dict_pos, dend, kNoLength, kNextOccurrence,
                              [&](std::int64_t at) { return length_occurrence(doc_, at, dend); });
    }

private:
    const document& doc_;
    const name_positions& hits_;
    hit_answers answers_;
};

}  // namespace

void settle_extents(document* doc, const file_names& names, const keyword_positions& endobjs) {
    const std::uint8_t* data = doc->data;
    const std::int64_t len = doc->len;
    bool have_streams = false;
    for (std::int32_t i = 0; i < doc->objs.count; ++i) have_streams |= doc->objs.items[i].has_stream != 0;
    if (!have_streams) return;

    // The endstream keywords are collected only when a Length fails its
    // check: where every Length holds, the pass over the file is saved.
    keyword_positions endstreams;
    bool have_endstreams = false;
    length_reader lengths(*doc, names.length);
    // Indirect Lengths name "the first entry of the raw index" with a number.
    objvec_index(&doc->objs);
    std::int64_t checked_end = -1;
    bool checked_ok = false;
    for (std::int32_t n = 0; n < doc->objs.count; ++n) {
        obj_entry& e = doc->objs.items[n];
        if (!e.has_stream) continue;
        e.data_end = -1;
        const std::int64_t L = lengths.candidate(e);
        if (L >= 0 && L < len - e.data_pos) {
            const std::int64_t end = e.data_pos + L;
            // Streams sharing one data start and Length share this check.
            if (end != checked_end) {
                checked_end = end;
                std::int64_t k = end;
                while (k < len && is_c_space(data[k])) ++k;
                checked_ok = k + 9 <= len && std::memcmp(data + k, "endstream", 9) == 0;
            }
            if (checked_ok) e.data_end = end;
        }
        if (e.data_end < 0) {
            if (!have_endstreams) {
                endstreams = collect_keyword(data, len, "endstream");
                have_endstreams = true;
            }
            const std::int64_t t = endstreams.first_from(e.data_pos + 1);
            if (t < 0) {
                e.data_end = len;
            } else if (data[t - 1] == '\n') {
                e.data_end = (t - 1 > e.data_pos && data[t - 2] == '\r') ? t - 2 : t - 1;
            } else if (data[t - 1] == '\r') {
                e.data_end = t - 1;
            } else {
                e.data_end = t;
            }
        }
        if (e.data_end < e.data_pos) e.data_end = e.data_pos;
        e.endobj_pos = endobjs.first_from(e.data_end + 1);
    }
    objvec_unindex(&doc->objs);
}

}  // namespace lectern
