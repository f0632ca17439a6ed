// Shared readers of width arrays: numbers, and arrays given by reference.
#include "doc/lookup.h"
#include "fonts/font_steps.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {

std::int64_t read_width_number(const std::uint8_t* buf, std::int64_t end, std::int64_t* pos,
                               bool* ok) {
    // -1 is also a value, and a failure can leave pos just after a digit
    // ("0R"), so whether a number starts here is decided beforehand the way
    // read_int_adv decides it: whitespace, an optional sign, a digit.
    std::int64_t q = skip_ws(buf, *pos, end);
    if (q < end && (buf[q] == '+' || buf[q] == '-')) ++q;
    *ok = *pos >= 0 && *pos < end && q < end && is_digit(buf[q]);
    const std::int64_t v = read_int_adv(buf, end, pos);
    if (*ok) {
        // 500.5 is one number, 500.
        if (*pos < end && buf[*pos] == '.') {
            ++*pos;
            while (*pos < end && is_digit(buf[*pos])) ++*pos;
        }
        return v;
    }
    // read_int_adv stops on the R of a reference without passing it.
    if (*pos < end && buf[*pos] == 'R') ++*pos;
    return v;
}

bool array_object_list(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                       std::int64_t num, num_list* out) {
    if (num <= 0) return false;
    const obj_entry* e = find_obj(objs, num);
    if (!e) return false;
    if (e->in_objstm) {
        if (!e->bytes || e->bytes_len <= 0 || e->bytes[0] != '[') return false;
        *out = {e->bytes, skip_ws(e->bytes, 1, e->bytes_len), e->bytes_len};
        return true;
    }
    if (e->endobj_pos <= 0 || e->endobj_pos > len) return false;
    const std::int64_t kw = find_kw(data, len, e->hdr_pos, "obj");
    if (kw < 0 || kw >= e->endobj_pos) return false;
    const std::int64_t p = skip_ws(data, kw + 3, e->endobj_pos);
    if (p >= e->endobj_pos || data[p] != '[') return false;
    *out = {data, skip_ws(data, p + 1, e->endobj_pos), e->endobj_pos};
    return true;
}

}  // namespace lectern
