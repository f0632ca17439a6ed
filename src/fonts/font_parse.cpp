// font_parse: one font dictionary into a font_info record, step by step.
#include <cstdlib>
#include <cstring>

#include "doc/decode_stream.h"
#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "fonts/font_steps.h"
#include "fonts/tounicode.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// Decodes the stream object that a key's "N 0 R" value names; false when the
// key is absent or the object is no decodable direct stream. A decoding
// that runs out of memory marks the font.
bool decode_ref_stream(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                       const dict_span& s, const char* key, decbuf* out, font_info* f) {
    const std::int64_t k = find_name(s.buf, s.end, s.start, s.end, key);
    if (k < 0) return false;
    // k is at the key's "/", so the 1 steps over it and strlen over the name.
    std::int64_t p = skip_ws(s.buf, k + 1 + static_cast<std::int64_t>(std::strlen(key)), s.end);
    if (p >= s.end || !is_digit(s.buf[p])) return false;
    const std::int64_t num = parse_int_at(s.buf, s.end, &p);
    if (num <= 0) return false;
    const obj_entry* e = find_obj(objs, num);
    // An object held inside an object stream cannot be a stream itself.
    if (!e || e->in_objstm || !e->has_stream) return false;
    const int r = decode_stream(data, len, *e, out);
    // Only a negative result means memory ran out; other failures leave the font unmarked, as if
    // the key were absent.
    if (r < 0) f->short_of_memory = 1;
    return r == 1;
}

void read_tounicode(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                    const dict_span& font, font_info* f) {
    decbuf cmap;
    // cmap is freed on this path as well as after reading, so each call of decode_ref_stream is
    // paired with a decbuf_free.
    if (!decode_ref_stream(data, len, objs, font, "ToUnicode", &cmap, f)) {
        decbuf_free(&cmap);
        return;
    }
    tu_read_cmap(f, cmap.data, static_cast<std::int64_t>(cmap.len));
    decbuf_free(&cmap);
}

// The base font name: the run of name characters after /BaseFont, cut to
// kMaxBaseFontName bytes; "" without one.
void base_font_name(const dict_span& font, char (&name)[kMaxBaseFontName + 1]) {
    name[0] = '\0';
    const std::int64_t k = find_name(font.buf, font.end, font.start, font.end, "BaseFont");
    if (k < 0) return;
    std::int64_t p = skip_ws(font.buf, k + 9, font.end);
    if (p < font.end && font.buf[p] == '/') ++p;
    std::size_t n = 0;
    // The whole run is walked, but bytes after the first kMaxBaseFontName are dropped, which
    // leaves room for the terminator.
    while (p < font.end && is_name_char(font.buf[p])) {
        if (n < kMaxBaseFontName) name[n++] = static_cast<char>(font.buf[p]);
        ++p;
    }
    name[n] = '\0';
}

// Tests only the first Subtype and only its first six bytes. font_parse uses it to keep composite
// fonts away from the standard 14 widths; classify makes the stricter choice later.
bool subtype_is_type0(const dict_span& font) {
    const std::int64_t k = find_name(font.buf, font.end, font.start, font.end, "Subtype");
    if (k < 0) return false;
    const std::int64_t p = skip_ws(font.buf, k + 8, font.end);
    return font.end - p >= 6 && std::memcmp(font.buf + p, "/Type0", 6) == 0;
}

enum class subtype { other, simple, type0 };

// The first Subtype whose value begins with /Type decides: /Type0 composite,
// /Type1 to /Type9 simple, anything longer (/Type1C, /Type10) neither.
subtype classify(const dict_span& font) {
    std::int64_t from = font.start;
    for (;;) {
        const std::int64_t k = find_name(font.buf, font.end, from, font.end, "Subtype");
        if (k < 0) return subtype::other;
        const std::int64_t p = skip_ws(font.buf, k + 8, font.end);
        if (font.end - p < 5 || std::memcmp(font.buf + p, "/Type", 5) != 0) {
            // Moves beyond this key's "/", so that the next search cannot find the same key again.
            from = k + 1;
            continue;
        }
        const std::int64_t c5 = p + 5;
        if (c5 >= font.end) return subtype::other;
        // c5 is the digit's place. In /Type1C the "C" after it is a word character, so the value
        // is not taken for /Type1.
        const bool alone = c5 + 1 >= font.end || !is_word(font.buf[c5 + 1]);
        if (!alone) return subtype::other;
        if (font.buf[c5] == '0') return subtype::type0;
        if (font.buf[c5] >= '1' && font.buf[c5] <= '9') return subtype::simple;
        return subtype::other;
    }
}

void parse_simple(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                  const dict_span& font, font_info* f) {
    f->kind = FONT_SIMPLE;
    f->winansi = find_name(font.buf, font.end, font.start, font.end, "WinAnsiEncoding") >= 0;
    // Zeroed, so codes that Widths does not cover get width 0.
    auto* w = static_cast<std::int16_t*>(std::calloc(256, sizeof(std::int16_t)));
    if (!w) {
        // Without a table the font falls back to FONT_OTHER, where code_width gives 500 for every
        // code.
        f->kind = FONT_OTHER;
        f->winansi = 0;
        f->short_of_memory = 1;
        return;
    }
    f->widths = w;
    // Tells font_release to free this table; the built-in ones must keep 0 here.
    f->widths_owned = 1;
    read_simple_widths(data, len, objs, font, w);
}

// One-byte codes when the embedded encoding CMap's first codespace range has
// a one-byte low bound; an encoding given by name keeps two-byte codes.
void read_code_length(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                      const dict_span& font, font_info* f) {
    decbuf cmap;
    if (!decode_ref_stream(data, len, objs, font, "Encoding", &cmap, f)) {
        decbuf_free(&cmap);
        return;
    }
    static constexpr char kKw[] = "begincodespacerange";
    constexpr std::int64_t kKwLen = sizeof kKw - 1;
    const auto n = static_cast<std::int64_t>(cmap.len);
    // The strict bound leaves at least one byte after the keyword and keeps memcmp inside the
    // buffer.
    for (std::int64_t i = 0; i + kKwLen < n; ++i) {
        if (std::memcmp(cmap.data + i, kKw, kKwLen) != 0) continue;
        std::int64_t p = i + kKwLen;
        while (p < n && cmap.data[p] != '<') ++p;
        if (p < n) {
            std::uint8_t low[8];
            std::int32_t got = 0;
            cm_hex(cmap.data, n, p, low, 8, &got);
            // A low bound of <00> stores one byte and selects one-byte codes; <0000> stores two
            // and leaves the default.
            if (got == 1) f->one_byte_codes = 1;
        }
        // Only the first keyword counts, even when no usable bound follows it.
        break;
    }
    decbuf_free(&cmap);
}

bool descendant_span(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                     const dict_span& font, dict_span* out) {
    const std::int64_t k = find_name(font.buf, font.end, font.start, font.end, "DescendantFonts");
    if (k < 0) return false;
    std::int64_t p = skip_ws(font.buf, k + 16, font.end);
    // The "[" is optional, and only the first reference after it is followed.
    if (p < font.end && font.buf[p] == '[') p = skip_ws(font.buf, p + 1, font.end);
    if (p >= font.end || !is_digit(font.buf[p])) return false;
    const std::int64_t num = parse_int_at(font.buf, font.end, &p);
    if (num <= 0) return false;
    const obj_entry* e = find_obj(objs, num);
    if (!e || !dict_span_of(data, len, *e, out)) return false;
    if (out->buf == data && out->end > len) out->end = len;
    return true;
}

// The font becomes FONT_TYPE0 even when its descendant cannot be read; every code then has the
// default width of 1000.
void parse_type0(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                 const dict_span& font, font_info* f) {
    dict_span desc;
    const bool has_desc = descendant_span(data, len, objs, font, &desc);
    f->kind = FONT_TYPE0;
    f->default_width = 1000;
    read_code_length(data, len, objs, font, f);
    if (has_desc) read_cid_widths(data, len, objs, desc, f);
}

}  // namespace

// Starts with a reset that frees nothing, so a record that owns tables must go through
// font_release first. ToUnicode and Differences are read before the kind is known, because the
// returns further down must keep them for standard 14, simple and composite fonts alike.
void font_parse(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                const obj_entry& e, font_info* f) {
    font_reset(f);
    dict_span font;
    if (!dict_span_of(data, len, e, &font)) return;
    if (font.buf == data && font.end > len) font.end = len;
    read_tounicode(data, len, objs, font, f);
    read_differences(data, len, objs, font, f);
    char name[kMaxBaseFontName + 1];
    base_font_name(font, name);
    // A composite font may have a name such as Helvetica too, but its codes do not fit a 256-entry
    // table.
    if (!subtype_is_type0(font)) {
        if (const std::int16_t* std14 = std14_widths_for(name)) {
            f->kind = FONT_SIMPLE;
            // widths_owned stays 0 from the reset, so font_release leaves this const table alone.
            // Widths in the dictionary are not read on this path.
            f->widths = std14;
            f->winansi = 1;
            return;
        }
    }
    switch (classify(font)) {
        case subtype::simple:
            parse_simple(data, len, objs, font, f);
            return;
        case subtype::type0:
            parse_type0(data, len, objs, font, f);
            return;
        // Keeps FONT_OTHER from the reset, along with the text tables already read.
        case subtype::other:
            return;
    }
}

}  // namespace lectern
