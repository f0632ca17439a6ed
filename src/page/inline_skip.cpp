// Stepping over the parts of content that carry no text operators: inline
// dictionaries (marked-content property lists) and inline image data.
#include "page/inline_skip.h"

#include "syntax/strings.h"

namespace lectern {
namespace {

bool is_eol(std::uint8_t c) { return c == '\r' || c == '\n'; }

// The bytes that may stand before "EI": image data is binary, so only these
// whitespace bytes make an "EI" count (FF and VT do not).
bool is_image_gap(std::uint8_t c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == 0;
}

}  // namespace

std::int64_t skip_inline_dict(const std::uint8_t* p, std::int64_t len, std::int64_t pos) {
    if (pos >= len) return pos;
    std::int64_t j = pos < 0 ? 0 : pos;
    std::int64_t depth = 0;
    while (j < len) {
        const std::uint8_t c = p[j];
        if (c == '<' || c == '>') {
            if (j + 1 >= len) return len;
            if (p[j + 1] != c) {
                ++j;
            } else if (c == '<') {
                ++depth;
                j += 2;
            } else {
                j += 2;
                if (--depth == 0) return j;
            }
        } else if (c == '(') {
            // Strings are passed whole so that brackets inside them (and any
            // text, such as an ActualText value) never count.
            std::int64_t end = j;
            const int ok = skip_literal_string2(p, len, j, &end);
            j = (!ok && end <= j) ? j + 1 : end;
        } else if (c == '%') {
            while (j < len && !is_eol(p[j])) ++j;
        } else {
            ++j;
        }
    }
    return j;
}

std::int64_t skip_inline_image(const std::uint8_t* p, std::int64_t len, std::int64_t d) {
    for (std::int64_t k = d + 4; k < len; ++k) {
        if (p[k - 1] != 'I' || p[k - 2] != 'E') continue;
        if (!is_image_gap(p[k - 3])) continue;
        if (is_image_gap(p[k]) || p[k] == 'Q') return k;
    }
    return -1;
}

}  // namespace lectern
