#include "doc/decode_stream.h"

#include <cstdlib>
#include <cstring>

#include "doc/dict_span.h"
#include "filters/filter_chain.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Longest single name the list takes (it is followed by a space).
constexpr std::int64_t kMaxNameInList = kMaxFilterList - 1;

struct filter_list {
    char text[256];
    std::int64_t len = 0;
};

std::int64_t name_run_end(const std::uint8_t* data, std::int64_t from, std::int64_t limit) {
    std::int64_t i = from;
    while (i < limit && is_name_char(data[i])) ++i;
    return i;
}

void add_name(filter_list* list, const std::uint8_t* name, std::int64_t n) {
    std::memcpy(list->text + list->len, name, static_cast<std::size_t>(n));
    list->len += n;
    list->text[list->len++] = ' ';
}

// The Filter entry's names: one name, or the names of an array in order
// (numbers, references and nested arrays in it are passed over). Anything
// else, an indirect reference included, gives no filters.
void read_filter_list(const std::uint8_t* data, std::int64_t len, const obj_entry& e,
                      filter_list* list) {
    dict_span dict;
    if (!dict_span_of(data, len, e, &dict)) return;
    const std::int64_t limit = dict.end;
    const std::int64_t key = find_name(data, len, dict.start, limit, "Filter");
    if (key < 0) return;
    std::int64_t i = key + 7;
    while (i < limit && is_pdf_ws(data[i])) ++i;
    if (i >= limit) return;
    if (data[i] == '/') {
        const std::int64_t end = name_run_end(data, i + 1, limit);
        const std::int64_t n = end - (i + 1);
        if (n >= 1 && n <= kMaxNameInList) add_name(list, data + i + 1, n);
        return;
    }
    if (data[i] != '[') return;
    ++i;
    while (i < limit && is_pdf_ws(data[i])) ++i;
    while (i < limit && data[i] != ']') {
        if (data[i] != '/') {
            ++i;
            continue;
        }
        const std::int64_t end = name_run_end(data, i + 1, limit);
        const std::int64_t n = end - (i + 1);
        if (n > 0 && list->len + n <= kMaxNameInList) add_name(list, data + i + 1, n);
        i = end;
    }
}

}  // namespace

int decode_stream(const std::uint8_t* data, std::int64_t len, const obj_entry& e, decbuf* out) {
    if (!e.has_stream) return 0;
    const std::int64_t n = e.data_end - e.data_pos;
    // The index keeps the range inside the file; a range that is not is
    // treated like one without data rather than read.
    if (n <= 0 || n > kMaxStreamBytes || e.data_pos < 0 || e.data_end > len) return 0;
    *out = {};

    filter_list list;
    read_filter_list(data, len, e, &list);

    std::uint8_t* decoded = nullptr;
    std::int64_t decoded_len = 0;
    const int r = run_filter_chain(list.text, list.len, data + e.data_pos, n, &decoded, &decoded_len);
    if (r != 1) return r;
    const int appended = dec_bytes(out, decoded, static_cast<std::uint64_t>(decoded_len));
    std::free(decoded);
    if (appended != 0) {
        decbuf_free(out);
        return -1;
    }
    return 1;
}

}  // namespace lectern
