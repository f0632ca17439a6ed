#include "syntax/name_refs.h"

#include <cstdlib>

#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Where a literal string at pos ends the way parse_literal_string2 ends it:
// after its balancing ")", or len when it is not closed. The bytes are not
// needed, so they are not copied (an escape only hides the byte after it).
std::int64_t literal_end(const std::uint8_t* data, std::int64_t len, std::int64_t pos) {
    std::int64_t depth = 1;
    std::int64_t i = pos + 1;
    while (i < len) {
        const std::uint8_t c = data[i];
        if (c == '\\') {
            if (i + 1 >= len) return len;
            i += 2;
            continue;
        }
        ++i;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return i;
    }
    return len;
}

// The position of the ">" that closes the dictionary at pos, or len. Strings
// are passed whole so that a ">>" inside one does not close it.
std::int64_t dict_end(const std::uint8_t* data, std::int64_t len, std::int64_t pos) {
    std::int64_t depth = 0;
    std::int64_t p = pos;
    while (p < len) {
        const std::uint8_t c = data[p];
        if (c == '<') {
            if (p + 1 >= len) return len;
            if (data[p + 1] == '<') {
                ++depth;
                p += 2;
            } else {
                ++p;
            }
        } else if (c == '>') {
            if (p + 1 >= len) return len;
            if (data[p + 1] == '>') {
                if (--depth == 0) return p + 1;
                p += 2;
            } else {
                ++p;
            }
        } else if (c == '(') {
            p = literal_end(data, len, p);
        } else {
            ++p;
        }
    }
    return len;
}

bool add_row(name_ref_list* l, const name_ref& r) {
    if (l->count == l->cap) {
        if (l->cap > INT32_MAX / 2) return false;
        const std::int32_t cap = l->cap == 0 ? 4 : l->cap * 2;
        void* p = std::realloc(l->rows, sizeof(name_ref) * static_cast<std::size_t>(cap));
        if (!p) return false;
        l->rows = static_cast<name_ref*>(p);
        l->cap = cap;
    }
    l->rows[l->count++] = r;
    return true;
}

}  // namespace

bool parse_name_refs(const std::uint8_t* data, std::int64_t len, std::int64_t pos,
                     name_ref_list* out) {
    out->count = 0;
    if (pos < 0 || pos >= len) return true;
    const std::int64_t end = dict_end(data, len, pos);
    std::int64_t p = pos;
    while (p + 1 < end) {
        if (data[p] != '/') {
            ++p;
            continue;
        }
        std::int64_t q = p + 1;
        while (q < end && is_name_char(data[q])) ++q;
        const std::int64_t n = q - (p + 1);
        if (q >= end || n == 0 || n >= kNameRefNameSize) {
            ++p;
            continue;
        }
        q = skip_ws(data, q, end);
        if (q >= end || !is_digit(data[q])) {
            ++p;
            continue;
        }
        const std::int64_t v = parse_int_at(data, end, &q);
        if (v <= 0) {
            ++p;
            continue;
        }
        if (!add_row(out, {data + p + 1, static_cast<std::int32_t>(n), v})) return false;
        // The byte right after the number is not examined.
        p = q + 1;
    }
    return true;
}

void name_ref_list_free(name_ref_list* l) {
    std::free(l->rows);
    *l = name_ref_list{};
}

}  // namespace lectern
