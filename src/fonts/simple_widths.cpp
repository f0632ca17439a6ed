// FirstChar and Widths of a simple font.
#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "fonts/font_steps.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Reads a simple font's widths into the caller's 256 zeroed entries, the first number going to the
// code in FirstChar. The numbers come from an inline array or, through reference_at and
// array_object_list, from a separate object. Reading ends at "]", at the end of the bytes, at a
// negative or unreadable number, or after 256 numbers; entries not reached stay zero.
constexpr int kMaxWidths = 256;

std::int64_t first_char(const dict_span& font) {
    const std::int64_t key = find_name(font.buf, font.end, font.start, font.end, "FirstChar");
    if (key < 0) return 0;
    std::int64_t p = key + 10;
    const std::int64_t v = parse_int_at(font.buf, font.end, &p);
    // A missing or negative FirstChar counts as 0, so the index into widths cannot be negative.
    return v < 0 ? 0 : v;
}

// "N G R" at p: *num receives N.
bool reference_at(const std::uint8_t* buf, std::int64_t end, std::int64_t p, std::int64_t* num) {
    if (p >= end || !is_digit(buf[p])) return false;
    const std::int64_t n = parse_int_at(buf, end, &p);
    if (p < end && is_pdf_ws(buf[p])) {
        const std::int64_t before = p;
        parse_int_at(buf, end, &p);
        // A second number must follow, so "12 R" is no reference.
        if (p == before) return false;
        p = skip_ws(buf, p, end);
        if (p < end && buf[p] == 'R') {
            *num = n;
            return true;
        }
    }
    return false;
}

}  // namespace

void read_simple_widths(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                        const dict_span& font, std::int16_t* widths) {
    const std::int64_t first = first_char(font);
    const std::int64_t key = find_name(font.buf, font.end, font.start, font.end, "Widths");
    if (key < 0) return;
    std::int64_t p = skip_ws(font.buf, key + 7, font.end);
    if (p >= font.end) return;
    num_list list{font.buf, p, font.end};
    if (font.buf[p] == '[') {
        list.pos = skip_ws(font.buf, p + 1, font.end);
    } else if (std::int64_t num = 0; reference_at(font.buf, font.end, p, &num)) {
        // Widths given by reference ("12 0 R"): the array object's numbers,
        // never those of the reference itself.
        if (!array_object_list(data, len, objs, num, &list)) return;
    }
    for (int i = 0; i < kMaxWidths; ++i) {
        if (list.pos >= list.end || list.buf[list.pos] == ']') return;
        bool ok = false;
        const std::int64_t w = read_width_number(list.buf, list.end, &list.pos, &ok);
        if (!ok || w < 0) return;
        // Comparing with 255 - first avoids overflow in first + i when FirstChar is huge. With
        // FirstChar 32, i = 223 fills entry 255 and later numbers are dropped.
        if (i <= 255 - first) widths[first + i] = static_cast<std::int16_t>(w);
    }
}

}  // namespace lectern
