// The content-stream interpreter: one pass over the bytes, operands in fixed
// storage, each text operator acted on the moment it is read.
#include "page/interp.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "page/accel/glyph_run.h"
#include "page/inline_skip.h"
#include "page/interp_run.h"
#include "page/text_ops.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"
#include "syntax/strings.h"

namespace lectern {
namespace {

constexpr bool starts_number(std::uint8_t c) { return is_digit(c) || c == '+' || c == '-' || c == '.'; }

constexpr bool is_eol(std::uint8_t c) { return c == '\r' || c == '\n'; }

std::int64_t further(std::int64_t a, std::int64_t b) { return a > b ? a : b; }

// Reads the string at i ("(" or "<") into out, emptied first; returns where
// reading goes on, always past i.
std::int64_t read_string(const std::uint8_t* p, std::int64_t len, std::int64_t i, strbuf* out) {
    buf_clear(out);
    std::int64_t end = i + 1;
    if (p[i] == '(') {
        if (!parse_literal_string2(p, len, i, out, &end)) return further(end, i + 1);
        return end;
    }
    parse_hex_string2(p, len, i, out, &end);
    return further(end, i + 1);
}

bool dict_opens_at(const std::uint8_t* p, std::int64_t len, std::int64_t i) {
    return i + 1 < len && p[i] == '<' && p[i + 1] == '<';
}

// The end of a literal string at j that holds no escape and no nested
// parenthesis (the position of its ")"), or -1.
std::int64_t plain_literal_end(const std::uint8_t* p, std::int64_t len, std::int64_t j) {
    const std::int64_t k = next_string_special(p, j + 1, len);
    return k < len && p[k] == ')' ? k : -1;
}

// A hex string at j that is digit pairs and nothing else, decoded into
// bytes (at most kDirectHexBytes): the position of its ">", or -1.
std::int64_t plain_hex_end(const std::uint8_t* p, std::int64_t len, std::int64_t j, std::uint8_t* bytes,
                           int* n) {
    int m = 0;
    std::int64_t k = j + 1;
    while (len - k >= 2 && m < kDirectHexBytes) {
        const int a = kHexValue[p[k]], b = kHexValue[p[k + 1]];
        if ((a | b) < 0) break;
        bytes[m++] = static_cast<std::uint8_t>(a * 16 + b);
        k += 2;
    }
    *n = m;
    return k < len && p[k] == '>' ? k : -1;
}

// The two bytes of the four hex digits at s (all readable), or false when
// one of them is no hex digit: the string of a glyph of a two-byte font.
bool two_hex_bytes(const std::uint8_t* s, std::uint8_t* out) {
    const int a = kHexValue[s[0]], b = kHexValue[s[1]], c = kHexValue[s[2]], d = kHexValue[s[3]];
    if ((a | b | c | d) < 0) return false;
    out[0] = static_cast<std::uint8_t>(a * 16 + b);
    out[1] = static_cast<std::uint8_t>(c * 16 + d);
    return true;
}

// The literal string operand at i whose first byte of meaning, k, is no
// ")" (an escape, a nested parenthesis, or the end of the data): the plain
// bytes before it are copied and not looked at again. Returns where
// reading goes on.
[[gnu::noinline]] std::int64_t read_literal_rest(interp_run* run, const std::uint8_t* p, std::int64_t len,
                                                 std::int64_t i, std::int64_t k) {
    strbuf* out = run->str;
    buf_clear(out);
    if (k > i + 1) buf_bytes(out, p + i + 1, static_cast<std::uint64_t>(k - i - 1));
    std::int64_t end = k;
    parse_literal_rest(p, len, k, out, &end);
    run->operand = reinterpret_cast<const std::uint8_t*>(out->data);
    run->operand_len = static_cast<std::int64_t>(out->len);
    return further(end, i + 1);
}

// The literal string operand at i; returns where reading goes on. A plain
// one stays in the content, sparing the copy into str.
inline std::int64_t read_literal(interp_run* run, const std::uint8_t* p, std::int64_t len, std::int64_t i) {
    const std::int64_t k = next_string_special(p, i + 1, len);
    if (k < len && p[k] == ')') {
        run->operand = p + i + 1;
        run->operand_len = k - i - 1;
        return k + 1;
    }
    return read_literal_rest(run, p, len, i, k);
}

// The hex string operand at i; returns where reading goes on. A short one
// of digit pairs goes to run->hex, sparing the copy into str.
std::int64_t read_hex(interp_run* run, const std::uint8_t* p, std::int64_t len, std::int64_t i) {
    int n = 0;
    const std::int64_t close = plain_hex_end(p, len, i, run->hex, &n);
    if (close >= 0) {
        run->operand = run->hex;
        run->operand_len = n;
        return close + 1;
    }
    const std::int64_t end = read_string(p, len, i, run->str);
    run->operand = reinterpret_cast<const std::uint8_t*>(run->str->data);
    run->operand_len = static_cast<std::int64_t>(run->str->len);
    return end;
}

// What a byte starts inside a text array; whitespace, names, nested "["
// and "%" (arrays hold no comments) are stepped over.
enum class array_byte : std::uint8_t { other, close, paren, angle, number };

constexpr auto kArrayByte = [] {
    std::array<array_byte, 256> t{};
    for (int k = 0; k < 256; ++k) {
        const auto c = static_cast<std::uint8_t>(k);
        array_byte v = array_byte::other;
        if (c == ']' || c == ')' || c == '>' || c == '}') v = array_byte::close;
        else if (c == '(') v = array_byte::paren;
        else if (c == '<') v = array_byte::angle;
        else if (starts_number(c)) v = array_byte::number;
        t[k] = v;
    }
    return t;
}();

// The integer at j when it is one ("-19" or "7", at most nine digits, then a
// byte that is neither digit nor dot; len - j >= 11): its value as
// parse_number_from gives it, and the position after it; else false.
inline bool plain_integer_parts(const std::uint8_t* p, std::int64_t j, std::uint32_t* magnitude, bool* negative,
                                std::int64_t* end) {
    const bool neg = p[j] == '-';
    std::int64_t k = j + neg;
    std::uint32_t whole = static_cast<std::uint32_t>(p[k]) - '0';
    if (whole > 9) return false;
    ++k;
    // Unrolled: adjustments are mostly one to four digits, and the count
    // of digits read needs no test of its own.
    int n = 1;
#pragma GCC unroll 8
    for (; n < 9; ++n) {
        const std::uint32_t d = static_cast<std::uint32_t>(p[k]) - '0';
        if (d > 9) break;
        whole = whole * 10 + d;
        ++k;
    }
    if (p[k] == '.' || (n == 9 && is_digit(p[k]))) return false;
    *magnitude = whole;
    *negative = neg;
    *end = k;
    return true;
}

inline bool plain_integer(const std::uint8_t* p, std::int64_t j, double* v, std::int64_t* end) {
    std::uint32_t whole;
    bool neg;
    if (!plain_integer_parts(p, j, &whole, &neg, end)) return false;
    const double d = static_cast<double>(whole);
    *v = neg ? -d : d;
    return true;
}

// k / 1000 for the integers below kThousandthsKept, computed as the
// division computes it.
inline constexpr std::uint32_t kThousandthsKept = 512;
constexpr auto kThousandths = [] {
    std::array<double, kThousandthsKept> t{};
    for (std::uint32_t k = 0; k < kThousandthsKept; ++k) t[k] = k / 1000.0;
    return t;
}();

// -v / 1000.0 for v = plus or minus whole (minus zero too), from the table
// where it holds whole: the division costs more than the rest of an
// adjustment. Rounding to nearest is the same for either sign, so the
// table's quotient negated is the quotient of -v.
inline double thousandths_negated(std::uint32_t whole, bool neg) {
    if (whole < kThousandthsKept) return neg ? kThousandths[whole] : -kThousandths[whole];
    const double d = static_cast<double>(whole);
    return -(neg ? -d : d) / 1000.0;
}

// At most this many codes are read from one string by run_glyph_pairs.
inline constexpr int kPairStringBytes = 16;

// What a byte is inside a literal string read by run_glyph_pairs: its own
// code, the end, a backslash, or a "(" (nesting, left to the general loop).
enum class literal_byte : std::uint8_t { code, close, escape, open };

constexpr auto kLiteralByte = [] {
    std::array<literal_byte, 256> t{};
    t[')'] = literal_byte::close;
    t['\\'] = literal_byte::escape;
    t['('] = literal_byte::open;
    return t;
}();

// The code a backslash and the byte after it stand for when that is one of
// the one-letter escapes or an escaped delimiter, else -1 (octal codes and
// line breaks are left to the general loop).
constexpr auto kEscapedCode = [] {
    std::array<std::int16_t, 256> t{};
    for (auto& v : t) v = -1;
    t['n'] = 0x0A;
    t['r'] = 0x0D;
    t['t'] = 0x09;
    t['b'] = 0x08;
    t['f'] = 0x0C;
    t['('] = '(';
    t[')'] = ')';
    t['\\'] = '\\';
    return t;
}();

// 1 for whitespace, which the general loop steps over byte by byte.
constexpr auto kPairSpace = [] {
    std::array<std::uint8_t, 256> t{};
    for (int k = 0; k < 256; ++k) t[k] = is_pdf_ws(static_cast<std::uint8_t>(k)) ? 1 : 0;
    return t;
}();

// j, or past the whitespace byte at j. A branch, not an add of the byte's
// class: spaces are rare, and a predicted branch keeps the load of the
// byte off the chain of positions from one pair to the next.
inline std::int64_t skip_pair_space(const std::uint8_t* p, std::int64_t j) {
    if (kPairSpace[p[j]]) [[unlikely]]
        return j + 1;
    return j;
}

// The bytes run_glyph_pairs may read from where a pair starts: a space, an
// integer of a sign and nine digits, the byte after it (a space), then a
// string of kPairStringBytes codes of two bytes each (hex digits or
// escapes) and the two bytes read after its last code.
inline constexpr std::int64_t kPairBytes = 1 + 10 + 1 + (2 * kPairStringBytes + 3);

// run_glyph_pairs with the matrix scale and horizontal scaling fixed at
// compile time. Each string is read, checked and shown in one loop; when a
// code is not in the memo, or the string is none of the plain ones read
// here, the position and text are put back as they were before it and the
// general loop takes the string.
// Not inlined: each keeps its own registers.
template <bool Scaled, bool Stretched>
[[gnu::noinline]] std::int64_t glyph_pairs_with(const glyph_run& r, pen& pen_out, strbuf& out_out,
                                                const std::uint8_t* p, std::int64_t len, std::int64_t j) {
    // A pair writes at most each glyph's eight bytes, two runs of spaces
    // (eight bytes each) and a NUL.
    constexpr std::uint64_t kPairRoom = 8 * kPairStringBytes + 24;
    const glyph_memo_font* const memo = r.memo;
    const double size = r.size, scale_x = r.scale_x, tz = r.tz;
    const adjust_rule adjust = r.adjust;
    const line_rule rule = r.rule;
    // Codes as size_t: an int index makes the compiler add and widen it
    // again for each table.
    const auto advance = [&](std::size_t code) {
        double a = memo->width[code] * size;
        if (Scaled) a *= scale_x;
        if (Stretched) a *= tz;
        return a;
    };
    // The position and text in locals: the caller's are in memory.
    pen at = pen_out;
    strbuf out = out_out;
    // Spaces written in place: the room is checked for each pair, and out's
    // address is never taken, so that it stays in registers.
    const auto put_spaces = [&](double count) {
        std::memcpy(out.data + out.len, kSpaces, kMaxSpaces);
        out.len += static_cast<std::uint64_t>(space_count(count));
    };
    // The glyph of code, the k-th of its string (text length tl): placed if
    // first, else only moved, as glyph_run_show_with does. Placed on the
    // line: with the baseline of the glyph before (prev_y == y, checked
    // below, and y never changes here) place finds no line change, since
    // its tolerance is above 0; only the gap is left to measure.
    const auto show = [&](std::size_t code, std::uint8_t tl, int k) {
        const double a = advance(code);
        if (k == 0) {
            const double gap = at.x - at.prev_end;
            if (gap > rule.gap_floor && gap > rule.gap_threshold)
                put_spaces(gap / (rule.f * kGapSpace) + 0.5);
            at.prev_end = at.x + a;
            at.x += a;
        } else {
            at.prev_end = at.x + a;
            at.x += a;
        }
        std::memcpy(out.data + out.len, memo->text[code], 8);
        out.len += tl;
    };
    // The next code of a literal string at k, and k moved past it: 1, or 0
    // at its end, or -1 where this loop reads no further.
    const auto literal_code = [p](std::int64_t& k, std::size_t& code) {
        code = p[k];
        const literal_byte b = kLiteralByte[code];
        if (b == literal_byte::code) {
            ++k;
            return 1;
        }
        if (b == literal_byte::close) return 0;
        if (b != literal_byte::escape) return -1;
        const int e = kEscapedCode[p[k + 1]];
        if (e < 0) return -1;
        code = static_cast<std::size_t>(e);
        k += 2;
        return 1;
    };
    // The same for a hex string of digit pairs.
    const auto hex_code = [p](std::int64_t& k, std::size_t& code) {
        const int hi = kHexValue[p[k]], lo = kHexValue[p[k + 1]];
        if ((hi | lo) < 0) return p[k] == '>' ? 0 : -1;
        code = static_cast<std::size_t>(hi * 16 + lo);
        k += 2;
        return 1;
    };
    // The string from k on, 1 to kPairStringBytes codes the memo knows, shown
    // up to its end (k then at its closing byte): whether it was whole.
    const auto show_string = [&](auto next_code, std::int64_t& k) {
        std::size_t code;
        if (next_code(k, code) <= 0) return false;
        std::uint8_t tl = memo->text_len[code];
        if (tl == kMemoUnknown) return false;
        show(code, tl, 0);
        for (int m = 1;; ++m) {
            const int got = next_code(k, code);
            if (got == 0) return true;
            if (got < 0 || m == kPairStringBytes) return false;
            tl = memo->text_len[code];
            if (tl == kMemoUnknown) return false;
            show(code, tl, m);
        }
    };
    if (!out.data || out.cap <= kPairRoom || !at.have_prev || !(at.prev_y == at.y)) return j;
    const std::int64_t from = j, last = len - kPairBytes;
    // Nothing here grows the text: out.data stays, and the room is the
    // length's distance from this.
    const std::uint64_t room_end = out.cap - kPairRoom;
    while (j <= last && out.len < room_end) {
        std::uint32_t magnitude;
        bool neg;
        std::int64_t k = skip_pair_space(p, j);
        if (!plain_integer_parts(p, k, &magnitude, &neg, &k)) break;
        // The adjustment is made whatever follows: the general loop would
        // make it the same way (adjustment_step with the run's rule).
        double step = thousandths_negated(magnitude, neg) * adjust.size;
        if (Scaled) step *= adjust.scale;
        if (step > adjust.half && step > adjust.floor) put_spaces(step / adjust.space + 0.5);
        at.x += step;
        j = skip_pair_space(p, k);
        // One glyph, "(F)" or "<0B>", the most common element of such arrays.
        std::size_t one = 0;
        std::int64_t one_end = 0;
        if (p[j] == '(' && p[j + 2] == ')' && kLiteralByte[p[j + 1]] == literal_byte::code) {
            one = p[j + 1];
            one_end = j + 3;
        } else if (p[j] == '<' && p[j + 3] == '>' && (kHexValue[p[j + 1]] | kHexValue[p[j + 2]]) >= 0) {
            one = static_cast<std::size_t>(kHexValue[p[j + 1]] * 16 + kHexValue[p[j + 2]]);
            one_end = j + 4;
        }
        if (one_end) {
            const std::uint8_t tl = memo->text_len[one];
            if (tl == kMemoUnknown) break;
            show(one, tl, 0);
            j = one_end;
            continue;
        }
        // Only x, prev_end and the text change here: y and prev_y stay equal
        // and have_prev set.
        const double x_before = at.x, prev_end_before = at.prev_end;
        const std::uint64_t before_len = out.len;
        k = j + 1;
        bool whole = false;
        if (p[j] == '(')
            whole = show_string(literal_code, k);
        else if (p[j] == '<')
            whole = show_string(hex_code, k);
        if (!whole) {
            // The string as it stood: the general loop reads it afresh.
            at.x = x_before;
            at.prev_end = prev_end_before;
            out.len = before_len;
            break;
        }
        j = k + 1;
    }
    if (j != from) out.data[out.len] = '\0';
    pen_out = at;
    out_out = out;
    return j;
}

// Arrays that place each glyph of a one-byte font, "(F)-33(l)-44" or
// "<0B>2<0D>-3", or each word, "(Notes)-375(from)", read pair by pair from j
// (just after a string the general loop showed) while the codes are in the
// memo: each adjustment made and each string's first glyph placed in full
// as the general loop does, with the room for a pair checked once. A space
// may stand before a number or a string. Returns where the general loop
// goes on.
std::int64_t run_glyph_pairs(const glyph_run& r, pen& at, strbuf& out, const std::uint8_t* p, std::int64_t len,
                             std::int64_t j) {
    // Most arrays of words go on with a fraction or end here: that much is
    // found out before the run's rules are taken into registers.
    double v;
    std::int64_t k;
    if (len - j < kPairBytes || !plain_integer(p, j + kPairSpace[p[j]], &v, &k)) return j;
    const bool scaled = r.scale_x > kMinMatrixScale, stretched = r.tz > kMinHorizontalScaling;
    if (scaled) return stretched ? glyph_pairs_with<true, true>(r, at, out, p, len, j)
                                 : glyph_pairs_with<true, false>(r, at, out, p, len, j);
    return stretched ? glyph_pairs_with<false, true>(r, at, out, p, len, j)
                     : glyph_pairs_with<false, false>(r, at, out, p, len, j);
}

// An array shown with a font: the strings and adjustments go through one
// glyph run, whose position and text stay in locals for the whole array,
// and plain literal and hex strings are shown from the content itself,
// without the copy into scratch.
// Not inlined: the reader's loop keeps its registers for the operators
// around.
[[gnu::noinline]] std::int64_t run_array_glyphs(page_ctx* ctx, interp_run* run, const std::uint8_t* p,
                                                std::int64_t len, std::int64_t j) {
    glyph_run r;
    glyph_run_begin(&r, ctx, &ctx->font);
    pen at = r.at;
    strbuf out = r.out;
    std::int64_t end = len;
    while (j < len) {
        const std::uint8_t c = p[j];
        const array_byte kind = kArrayByte[c];
        if (kind == array_byte::paren && len - j >= 3 && p[j + 2] == ')' && p[j + 1] != ')' && p[j + 1] != '(' &&
            p[j + 1] != '\\') {
            // One plain byte: the element of an array that places each glyph.
            glyph_run_show_at(&r, at, out, p + j + 1, 1);
            j += 3;
            if (!r.two_bytes) j = run_glyph_pairs(r, at, out, p, len, j);
        } else if (kind == array_byte::angle && len - j >= 4 && p[j + 3] == '>' &&
                   (kHexValue[p[j + 1]] | kHexValue[p[j + 2]]) >= 0) {
            // One byte in hex, likewise. (A two-byte font reads no code from
            // one byte; the second is room only.)
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(kHexValue[p[j + 1]] * 16 + kHexValue[p[j + 2]]), 0};
            glyph_run_show_at(&r, at, out, bytes, 1);
            j += 4;
            if (!r.two_bytes) j = run_glyph_pairs(r, at, out, p, len, j);
        } else if (std::uint8_t bytes[2];
                   kind == array_byte::angle && len - j >= 6 && p[j + 5] == '>' && two_hex_bytes(p + j + 1, bytes)) {
            // Two bytes in hex: two glyphs, or one of a two-byte font.
            glyph_run_show_at(&r, at, out, bytes, 2);
            j += 6;
            if (!r.two_bytes) j = run_glyph_pairs(r, at, out, p, len, j);
        } else if (kind == array_byte::paren || (kind == array_byte::angle && !dict_opens_at(p, len, j))) {
            std::uint8_t hex[kDirectHexBytes];
            int hex_n = 0;
            const std::int64_t close = c == '(' ? plain_literal_end(p, len, j) : plain_hex_end(p, len, j, hex, &hex_n);
            if (close >= 0) {
                if (c == '(')
                    glyph_run_show_at(&r, at, out, p + j + 1, close - j - 1);
                else
                    glyph_run_show_at(&r, at, out, hex, hex_n);
                j = close + 1;
                if (!r.two_bytes) j = run_glyph_pairs(r, at, out, p, len, j);
            } else {
                j = read_string(p, len, j, run->scratch);
                glyph_run_show_at(&r, at, out, reinterpret_cast<const std::uint8_t*>(run->scratch->data),
                                  static_cast<std::int64_t>(run->scratch->len));
            }
        } else if (kind == array_byte::number) {
            std::int64_t q = j;
            glyph_run_adjust_at(&r, at, out, parse_number_from(p, len, j, &q));
            j = further(q, j + 1);
        } else if (kind == array_byte::close) {
            end = j + 1;
            break;
        } else if (kind == array_byte::angle) {
            j = skip_inline_dict(p, len, j);
        } else {
            ++j;
        }
    }
    r.at = at;
    r.out = out;
    glyph_run_end(&r);
    return end;
}

// The array whose "[" is just before j: strings are shown and numbers
// adjust the position on the spot, whatever operator follows.
std::int64_t run_array(page_ctx* ctx, interp_run* run, const std::uint8_t* p, std::int64_t len,
                       std::int64_t j) {
    if (ctx->font_set) return run_array_glyphs(ctx, run, p, len, j);
    while (j < len) {
        const std::uint8_t c = p[j];
        if (c == ']' || c == ')' || c == '>' || c == '}') return j + 1;
        if (dict_opens_at(p, len, j)) {
            j = skip_inline_dict(p, len, j);
        } else if (c == '(' || c == '<') {
            j = read_string(p, len, j, run->scratch);
            show_string(ctx, reinterpret_cast<const std::uint8_t*>(run->scratch->data),
                        static_cast<std::int64_t>(run->scratch->len));
        } else if (starts_number(c)) {
            std::int64_t q = j;
            apply_adjustment(ctx, parse_double_at(p, len, &q));
            j = further(q, j + 1);
        } else {
            ++j;  // whitespace, names, nested "[", "%": no comments in arrays
        }
    }
    return len;
}

// What a byte starts in content: whitespace, closing delimiters and stray
// bytes are stepped over (skip).
enum class byte_class : std::uint8_t { skip, comment, angle, paren, array, name, number, quote, letter };

constexpr auto kByteClass = [] {
    std::array<byte_class, 256> t{};
    for (int k = 0; k < 256; ++k) {
        const auto c = static_cast<std::uint8_t>(k);
        byte_class v = byte_class::skip;
        if (c == '%') v = byte_class::comment;
        else if (c == '<') v = byte_class::angle;
        else if (c == '(') v = byte_class::paren;
        else if (c == '[') v = byte_class::array;
        else if (c == '/') v = byte_class::name;
        else if (starts_number(c)) v = byte_class::number;
        else if (c == '\'' || c == '"') v = byte_class::quote;
        else if (is_alpha(c)) v = byte_class::letter;
        t[k] = v;
    }
    return t;
}();

std::int64_t read_name(interp_run* run, const std::uint8_t* p, std::int64_t len, std::int64_t i) {
    std::int64_t j = i + 1;
    int n = 0;
    while (j < len && n < kMaxNameBytes && is_name_char(p[j])) run->name[n++] = static_cast<char>(p[j++]);
    if (j < len && is_name_char(p[j])) {
        // Too long for any resource dictionary to give: passed over whole,
        // so that none of it is read as an operator or a shorter name.
        while (j < len && is_name_char(p[j])) ++j;
        n = 0;
    }
    run->name[n] = '\0';
    run->has_name = n > 0;
    return j;
}

std::int64_t read_number(interp_run* run, const std::uint8_t* p, std::int64_t len,
                         std::int64_t i) {
    std::int64_t q = i;
    const double v = parse_number_from(p, len, i, &q);
    if (run->count == kMaxOperands)
        run->count = 0;  // the overflowing number is lost with the others
    else
        run->nums[run->count++] = v;
    return further(q, i + 1);
}

// read_number, with the run's memo for fractions away from the end, and a
// lone digit (the "0" of "x 0 Td") read at once.
std::int64_t read_number_memo(interp_run* run, const std::uint8_t* p, std::int64_t len, std::int64_t i) {
    if (len - i < kFractionMemoRoom || (is_digit(p[i]) && !is_digit(p[i + 1]) && p[i + 1] != '.'))
        return read_number(run, p, len, i);
    std::int64_t q = i;
    const double v = parse_number_memo(&run->fractions, p, len, i, &q);
    if (run->count == kMaxOperands)
        run->count = 0;  // the overflowing number is lost with the others
    else
        run->nums[run->count++] = v;
    return further(q, i + 1);
}

// Whether "Td" or "Tj" (second letter second) stands at k as a whole operator.
bool operator_at(const std::uint8_t* p, std::int64_t len, std::int64_t k, std::uint8_t second) {
    return len - k >= 2 && p[k] == 'T' && p[k + 1] == second &&
           (len - k == 2 || kByteClass[p[k + 2]] != byte_class::letter);
}

// Most moves between glyphs placed one by one are " x 0 Td " with single
// spaces: x read through the memo and the bytes after it compared at once.
// Where the bytes at j are such a move (and no operand waits), the position
// after it, with x in *tx; else -1, and the move is read token by token
// from j, as the memo has changed nothing.
std::int64_t whole_move_end(interp_run* run, const std::uint8_t* p, std::int64_t len, std::int64_t j, double* tx) {
    if (len - j <= kFractionMemoRoom || run->count != 0 || !is_pdf_ws(p[j]) ||
        kByteClass[p[j + 1]] != byte_class::number)
        return -1;
    std::int64_t q = j + 1;
    *tx = parse_number_memo(&run->fractions, p, len, j + 1, &q);
    q = further(q, j + 2);
    constexpr std::string_view kMove = " 0 Td ";
    if (len - q < static_cast<std::int64_t>(kMove.size()) || std::memcmp(p + q, kMove.data(), kMove.size()) != 0)
        return -1;
    return q + static_cast<std::int64_t>(kMove.size()) - 1;
}

// run_glyph_moves once a Tj has opened the glyph run, j after that Tj: the
// same "x y Td <hhhh> Tj" steps, Td as op_next_line_at and Tj as op_show do
// them with the run open, the position, text and line start in locals
// between the glyphs. Returns where the loop goes on.
[[gnu::noinline]] std::int64_t open_glyph_moves(page_ctx* ctx, interp_run* run, const std::uint8_t* p, std::int64_t len,
                              std::int64_t j) {
    const glyph_run& r = run->glyphs;
    pen at = run->at;
    strbuf out = run->out;
    double line_x = ctx->line_x, line_y = ctx->line_y;
    const double scale_x = ctx->tm_scale_x, scale_y = ctx->tm_scale_y;
    for (;;) {
        double tx, ty;
        if (const std::int64_t q = whole_move_end(run, p, len, j, &tx); q >= 0) {
            ty = 0.0;
            j = q;
        } else {
            bool numbers = true;
            for (int k = 0; k < 2 && numbers; ++k) {
                numbers = len - j >= 2 && is_pdf_ws(p[j]) && kByteClass[p[j + 1]] == byte_class::number;
                if (numbers) j = read_number_memo(run, p, len, j + 1);
            }
            if (!numbers || len - j < 3 || !is_pdf_ws(p[j]) || !operator_at(p, len, j + 1, 'd')) break;
            j += 3;
            tx = run->count > 1 ? run->nums[run->count - 2] : 0.0;
            ty = run->count > 0 ? run->nums[run->count - 1] : 0.0;
            run->count = 0;
        }
        line_x += scaled_by(tx, scale_x);
        line_y += scaled_by(ty, scale_y);
        at.x = line_x;
        at.y = line_y;
        if (len - j < 10 || !is_pdf_ws(p[j]) || p[j + 1] != '<' || p[j + 6] != '>' || !is_pdf_ws(p[j + 7]) ||
            !operator_at(p, len, j + 8, 'j') || !two_hex_bytes(p + j + 2, run->hex))
            break;
        // The operand and str stay as the opening op_show left them: empty.
        glyph_run_show_at(&r, at, out, run->hex, 2);
        j += 10;
    }
    ctx->line_x = line_x;
    ctx->line_y = line_y;
    run->at = at;
    run->out = out;
    return j;
}

// Td, its operands just read, with j after it. Pages that place glyphs one
// by one are mostly "x y Td <hhhh> Tj" again and again: as long as that
// goes on, one byte of whitespace between the tokens, it is read here
// rather than token by token through the loop, each token as the loop
// would read it. Returns where the loop goes on.
std::int64_t run_glyph_moves(page_ctx* ctx, interp_run* run, const std::uint8_t* p, std::int64_t len, std::int64_t j) {
    for (;;) {
        op_next_line_at(ctx, run);
        if (len - j < 10 || !is_pdf_ws(p[j]) || p[j + 1] != '<' || p[j + 6] != '>' || !is_pdf_ws(p[j + 7]) ||
            !operator_at(p, len, j + 8, 'j'))
            return j;
        if (!two_hex_bytes(p + j + 2, run->hex)) return j;
        run->operand = run->hex;
        run->operand_len = 2;
        op_show(ctx, run);
        j += 10;
        if (run->glyphs_open) return open_glyph_moves(ctx, run, p, len, j);
        // The next " x y Td"; a token read so far stays read, and the loop
        // takes over from there.
        for (int k = 0; k < 2; ++k) {
            if (len - j < 2 || !is_pdf_ws(p[j]) || kByteClass[p[j + 1]] != byte_class::number) return j;
            j = read_number(run, p, len, j + 1);
        }
        if (len - j < 3 || !is_pdf_ws(p[j]) || !operator_at(p, len, j + 1, 'd')) return j;
        j += 3;
    }
}

// The letters at i: an operator, or a run too long to be one. Returns where
// reading goes on (len when an inline image runs to the end of the data).
std::int64_t read_token(page_ctx* ctx, interp_run* run, const std::uint8_t* p, std::int64_t len,
                        std::int64_t i) {
    std::int64_t j = i + 1;
    // Operators are mostly one or two letters: their end at once.
    if (j < len && kByteClass[p[j]] == byte_class::letter) {
        ++j;
        if (j < len && kByteClass[p[j]] == byte_class::letter) {
            while (j < len && j - i < kMaxTokenLetters && kByteClass[p[j]] == byte_class::letter) ++j;
            // A 16th letter: the first fifteen are no operator; the 16th
            // starts anew. Three letters or more name no operator that acts.
            return j;
        }
    }
    const int code = j - i == 1 ? op_code(static_cast<char>(p[i])) : op_code(static_cast<char>(p[i]), static_cast<char>(p[i + 1]));
    switch (code) {
        case op_code('T'):
            if (j < len && p[j] == '*') {
                op_next_line(ctx, run);
                return j + 1;
            }
            return j;
        case op_code('I', 'D'): {
            run->count = 0;
            const std::int64_t end = skip_inline_image(p, len, i + 1);
            return end < 0 ? len : end;
        }
        // Pages that place glyphs one by one are mostly "x y Td <..> Tj":
        // these two go straight to their handlers, which keep the glyph run
        // open.
        case op_code('T', 'j'):
            op_show(ctx, run);
            return j;
        case op_code('T', 'd'):
            return run_glyph_moves(ctx, run, p, len, j);
        default:
            if (operator_acts(code)) run_operator(ctx, run, code);
            return j;
    }
}

}  // namespace

void interp_content_full(page_ctx* ctx, const std::uint8_t* p, std::int64_t len) {
    if (!p || len <= 0) return;
    interp_run run;
    run.scratch = &ctx->scratch;
    run.str = ctx->form_depth == 0 ? &ctx->operand : &run.own_str;
    std::int64_t i = 0;
    while (i < len) {
        // Whitespace runs between every two tokens; stepping over it here
        // keeps the dispatch below to one per token.
        byte_class kind = kByteClass[p[i]];
        while (kind == byte_class::skip) {
            if (++i == len) break;
            kind = kByteClass[p[i]];
        }
        // Numbers and operators are most tokens: tried before the switch,
        // they take a compare each rather than its table jump.
        if (kind == byte_class::number) {
            i = read_number(&run, p, len, i);
            continue;
        }
        if (kind == byte_class::letter) {
            i = read_token(ctx, &run, p, len, i);
            continue;
        }
        switch (kind) {
            case byte_class::skip:
                break;  // only at the end of the data
            case byte_class::comment:
                while (i < len && !is_eol(p[i])) ++i;
                break;
            case byte_class::angle:
                if (len - i >= 6 && p[i + 5] == '>' && two_hex_bytes(p + i + 1, run.hex)) {
                    // Pages that show glyphs one by one are mostly these.
                    run.operand = run.hex;
                    run.operand_len = 2;
                    i += 6;
                    break;
                }
                i = dict_opens_at(p, len, i) ? skip_inline_dict(p, len, i) : read_hex(&run, p, len, i);
                break;
            case byte_class::paren:
                i = read_literal(&run, p, len, i);
                break;
            case byte_class::array:
                close_glyphs(ctx, &run);
                i = run_array(ctx, &run, p, len, i + 1);
                break;
            case byte_class::name:
                i = read_name(&run, p, len, i);
                break;
            case byte_class::number:
            case byte_class::letter:
                break;  // read above
            case byte_class::quote:
                // Quote operators act at once, even glued to a string or token.
                close_glyphs(ctx, &run);
                next_line(ctx);
                show_operand(ctx, &run);
                run.count = 0;
                ++i;
                break;
        }
    }
    close_glyphs(ctx, &run);
    strbuf_free(&run.own_str);
}

}  // namespace lectern
