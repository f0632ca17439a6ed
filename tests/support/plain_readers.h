// Straightforward readers that the library's fast paths replaced, kept as
// oracles: a number digit by digit in double, strings byte by byte, glyphs
// one placement and one text walk each, base-85 data one byte at a time, a
// dictionary's top-level names token by token. The fast paths must give the
// same bytes, values and positions on every input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fonts/font_info.h"
#include "page/inline_skip.h"
#include "page/interp_run.h"
#include "page/layout.h"
#include "page/page_ctx.h"
#include "page/text_space.h"
#include "syntax/buffers.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern::test {

// The position moves only when at least one digit was read. For input such as "-" or "." the
// result is 0.0 and *pos stays, which is how plain_run_array notices that there was no number.
inline double plain_parse_double(const std::uint8_t* data, std::int64_t len, std::int64_t* pos) {
    std::int64_t i = *pos;
    if (i < 0 || i >= len) return 0.0;
    i = skip_ws(data, i, len);
    if (i >= len) return 0.0;
    bool neg = false;
    if (data[i] == '-' || data[i] == '+') {
        neg = data[i] == '-';
        ++i;
        if (i >= len) return 0.0;
    }
    double v = 0.0;
    bool any = false;
    while (i < len && is_digit(data[i])) {
        v = v * 10 + (data[i] - '0');
        any = true;
        ++i;
    }
    if (i < len && data[i] == '.') {
        ++i;
        // The scale is multiplied by 0.1 for each digit, and the rounding this causes is part of
        // the expected value; dividing once at the end could differ in the last bits. "-12.5"
        // gives 12, then 12 + 5 * 0.1, then the sign.
        double scale = 1.0;
        while (i < len && is_digit(data[i])) {
            scale *= 0.1;
            v += (data[i] - '0') * scale;
            any = true;
            ++i;
        }
    }
    if (!any) return 0.0;
    *pos = i;
    return neg ? -v : v;
}

// find_name_top token by token: each byte tested in turn, strings passed
// with their nesting and escapes.
inline std::int64_t plain_find_name_top(const std::uint8_t* data, std::int64_t len, std::int64_t start,
                                        std::int64_t end, std::string_view name) {
    const auto k = static_cast<std::int64_t>(name.size());
    const std::int64_t limit = end < len ? end : len;
    // Names match at depth 0 or 1, so a search may start before the dictionary's "<<" or just
    // after it. In "<< /A << /B 1 >> /B 2 >>" a search for B from 0 passes the first /B at depth 2
    // and returns 17, the slash of the second.
    std::int64_t depth = 0;
    for (std::int64_t i = start < 0 ? 0 : start; i < limit;) {
        const std::uint8_t c = data[i];
        if (c == '%') {
            while (i < limit && data[i] != '\r' && data[i] != '\n') ++i;
            if (i >= limit) return -1;
        } else if (c == '(') {
            // The loop starts on the opening parenthesis itself, which brings nest to 1. A string
            // that is not closed before the limit ends the search with -1.
            std::int64_t nest = 0;
            for (;;) {
                if (i >= limit) return -1;
                // An escape is passed as two bytes, so "\)" does not close the string.
                if (data[i] == '\\') {
                    if (i + 1 >= limit) return -1;
                    i += 2;
                    continue;
                }
                if (data[i] == '(') ++nest;
                if (data[i] == ')' && --nest == 0) break;
                ++i;
            }
            ++i;
        } else if (c == '<' && i + 1 < limit && data[i + 1] == '<') {
            ++depth;
            i += 2;
        } else if (c == '<') {
            ++i;
            while (i < limit && data[i] != '>') ++i;
            if (i >= limit) return -1;
            ++i;
        } else if (c == '>' && i + 1 < limit && data[i + 1] == '>') {
            // A stray ">>" leaves the depth at 0 instead of making it negative.
            if (depth > 0) --depth;
            // The byte after the name must not continue it, so a search for Font does not stop at
            // /FontFile. A name that ends exactly at the limit counts.
            i += 2;
        } else if (c == '/' && depth <= 1 && limit - (i + 1) >= k &&
                   std::string_view(reinterpret_cast<const char*>(data + i + 1), static_cast<std::size_t>(k)) == name &&
                   (i + 1 + k == limit || !is_name_char(data[i + 1 + k]))) {
            return i;
        } else {
            ++i;
        }
    }
    return -1;
}

inline void plain_append(strbuf* out, std::uint8_t c) { buf_bytes(out, &c, 1); }

// i is at the backslash and i + 1 must be inside the data. The return value is the number of input
// bytes used, backslash included.
inline std::int64_t plain_escape(const std::uint8_t* data, std::int64_t len, std::int64_t i, strbuf* out) {
    const std::uint8_t e = data[i + 1];
    switch (e) {
        case 'n': plain_append(out, 0x0A); return 2;
        case 'r': plain_append(out, 0x0D); return 2;
        case 't': plain_append(out, 0x09); return 2;
        case 'b': plain_append(out, 0x08); return 2;
        case 'f': plain_append(out, 0x0C); return 2;
        case '\n': return 2;
        // An escaped line break writes nothing, and CR LF counts as one break.
        case '\r': return (i + 2 < len && data[i + 2] == '\n') ? 3 : 2;
        default: break;
    }
    if (e >= '0' && e <= '7') {
        unsigned v = e - '0';
        // The backslash and the first digit are already counted, so stopping at 4 allows three
        // digits in all.
        std::int64_t used = 2;
        while (used < 4 && i + used < len && data[i + used] >= '0' && data[i + used] <= '7') {
            v = v * 8 + (data[i + used] - '0');
            ++used;
        }
        plain_append(out, static_cast<std::uint8_t>(v & 0xFF));
        return used;
    }
    // Other characters stand for themselves. Parentheses and backslashes come this way, and so do
    // not affect the caller's nesting depth.
    plain_append(out, e);
    return 2;
}

// pos is at the opening parenthesis. Returns 1 with *end one past the matching close, or 0 when
// the data ends first; what was read until then stays in out.
inline int plain_literal_string(const std::uint8_t* data, std::int64_t len, std::int64_t pos, strbuf* out,
                                std::int64_t* end) {
    std::int64_t i = pos + 1;
    std::int64_t depth = 1;
    // The loop reads a byte before it tests the bound, so the first position must be checked here.
    if (i >= len) {
        *end = i;
        return 0;
    }
    while (true) {
        const std::uint8_t c = data[i];
        if (c == '\\') {
            if (i + 1 >= len) {
                *end = i;
                return 0;
            }
            i += plain_escape(data, len, i, out);
        } else if (c == '(') {
            ++depth;
            plain_append(out, c);
            ++i;
        } else if (c == ')') {
            // Inner closing parentheses belong to the text, the outermost does not: "(a(b)c)"
            // gives "a(b)c".
            if (--depth > 0) plain_append(out, c);
            ++i;
        } else {
            plain_append(out, c);
            ++i;
        }
        if (i >= len || depth == 0) {
            *end = i;
            return depth == 0 ? 1 : 0;
        }
    }
}

inline void plain_hex_string(const std::uint8_t* data, std::int64_t len, std::int64_t pos, strbuf* out,
                             std::int64_t* end) {
    std::int64_t i = pos + 1;
    if (i >= len) {
        *end = pos + 1;
        return;
    }
    // The first digit of a pair waits here, -1 meaning none. A digit still waiting at '>' or at
    // the end of the data is dropped.
    int high = -1;
    for (; i < len; ++i) {
        const std::uint8_t c = data[i];
        if (c == '>') {
            *end = i + 1;
            return;
        }
        if (!is_hex_digit(c)) continue;
        if (high < 0) {
            high = hex_value(c);
        } else {
            plain_append(out, static_cast<std::uint8_t>(high * 16 + hex_value(c)));
            high = -1;
        }
    }
    *end = len;
}

// An adjustment inside a text array, every threshold worked out on the spot.
inline double plain_adjustment_step(strbuf* out, double v, double size, double scale_x) {
    // Adjustments are in thousandths of the font size and positive ones move back, hence the sign:
    // -250 at size 10 is a step of 2.5 before scaling.
    double k = (-v / 1000.0) * size;
    double s = 1.0;
    if (scale_x > kMinMatrixScale) {
        k *= scale_x;
        s = scale_x;
    }
    const double u = (kAdjustSpace * size) * s;
    // A gap becomes spaces only if it is over half of u and over the floor as well. The added 0.5
    // is for rounding to nearest: a gap of 1.6 u passes 2.1.
    if (k > 0.5 * u && k > (size * kAdjustFloor) * s) append_spaces(out, k / u + 0.5);
    return k;
}

// Each glyph: its advance from code_width, its placement through
// glyph_layout, its text through emit_code_text.
inline void plain_emit_glyphs(page_ctx* ctx, const font_info* font, const std::uint8_t* s, std::int64_t n) {
    if (!s || n <= 0) return;
    const bool two_bytes = font->kind == FONT_TYPE0 && !font->one_byte_codes;
    const std::int64_t step = two_bytes ? 2 : 1;
    // With two-byte codes an odd last byte is left out. Codes are read high byte first, so 01 02
    // is 258.
    for (std::int64_t i = 0; n - i >= step; i += step) {
        const std::uint32_t code = two_bytes ? (static_cast<std::uint32_t>(s[i]) << 8) | s[i + 1] : s[i];
        double a = static_cast<double>(code_width(*font, code)) / 1000.0 * ctx->font_size;
        a = scaled_by(a, ctx->tm_scale_x);
        // A scale that is zero, tiny or negative is ignored, and the advance stays as it is.
        if (ctx->tz_scale > 1e-6) a *= ctx->tz_scale;
        glyph_layout(ctx, a);
        emit_code_text(&ctx->out, *font, code);
    }
}

// A text array from just after its "[": each string read into scratch and
// shown (or written as Latin-1 without a font), each number applied as an
// adjustment. Returns where reading goes on.
inline std::int64_t plain_run_array(page_ctx* ctx, strbuf* scratch, const std::uint8_t* p, std::int64_t len,
                                    std::int64_t j) {
    while (j < len) {
        const std::uint8_t c = p[j];
        // Any closing delimiter ends the array, not just ']', and reading goes on after it.
        if (c == ']' || c == ')' || c == '>' || c == '}') return j + 1;
        // Must be tested before the single '<' below, or a dictionary would be read as a hex
        // string.
        if (j + 1 < len && c == '<' && p[j + 1] == '<') {
            j = skip_inline_dict(p, len, j);
        } else if (c == '(' || c == '<') {
            // Resets the length but keeps the storage, so one buffer serves every string in the
            // array.
            scratch->len = 0;
            if (scratch->data) scratch->data[0] = '\0';
            std::int64_t end = j + 1;
            if (c == '(')
                plain_literal_string(p, len, j, scratch, &end);
            else
                plain_hex_string(p, len, j, scratch, &end);
            // Moves on by at least one byte whatever the reader reports, so the loop comes to an
            // end.
            j = end > j + 1 ? end : j + 1;
            const auto* s = reinterpret_cast<const std::uint8_t*>(scratch->data);
            const auto n = static_cast<std::int64_t>(scratch->len);
            if (ctx->font_set)
                plain_emit_glyphs(ctx, &ctx->font, s, n);
            else
                for (std::int64_t i = 0; s && i < n; ++i) utf8_emit(&ctx->out, s[i]);
        } else if (is_digit(c) || c == '+' || c == '-' || c == '.') {
            std::int64_t q = j;
            ctx->x += plain_adjustment_step(&ctx->out, plain_parse_double(p, len, &q), ctx->font_size, ctx->tm_scale_x);
            // A sign or point without digits leaves q at j, and is then passed as a single byte.
            j = q > j + 1 ? q : j + 1;
        } else {
            ++j;
        }
    }
    return len;
}

// ASCII base-85 as ascii85_decode reads it, without its output bound.
inline std::string plain_ascii85(std::string_view in) {
    std::string out;
    std::uint32_t acc = 0;
    int count = 0;
    const auto put = [&](std::uint32_t v, int k) {
        // Writes the top k bytes of v, most significant first.
        for (int j = 0; j < k; ++j) out.push_back(static_cast<char>(v >> (24 - 8 * j)));
    };
    for (const char ch : in) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (c == '~') break;
        // 'z' stands for four zero bytes only between groups. Inside a group it is above 'u', so
        // the range test below skips it.
        if (c == 'z' && count == 0) {
            put(0, 4);
            continue;
        }
        if (c < '!' || c > 'u') continue;
        // The sum wraps at 32 bits, as five characters can exceed that range.
        acc = acc * 85 + static_cast<std::uint32_t>(c - '!');
        if (++count == 5) {
            put(acc, 4);
            acc = 0;
            count = 0;
        }
    }
    // A last group of n characters gives n - 1 bytes after filling up with the highest digit, 84;
    // a single character gives none. "5l" has digits 20 and 75, fills up to 1090685999, and its
    // top byte is 65, an A.
    if (count >= 2) {
        for (int k = count; k < 5; ++k) acc = acc * 85 + 84;
        put(acc, count - 1);
    }
    return out;
}

}  // namespace lectern::test
