// The text and the width of one code, from records filled by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fonts/font_info.h"
#include "fonts/tounicode.h"

namespace lectern {
namespace {

// Copies the buffer out by length before strbuf_free. A null data pointer counts as empty text,
// which is what the rows for code 0 expect.
std::string text_of(const font_info& f, std::uint32_t code) {
    strbuf b;
    emit_code_text(&b, f, code);
    std::string s = b.data ? std::string(b.data, b.len) : std::string();
    strbuf_free(&b);
    return s;
}

// Runs font_release when the test's scope ends, so the tables attached to f need no cleanup of
// their own.
struct owned_font {
    font_info f;
    ~owned_font() { font_release(&f); }
};

TEST(FontsCodeText, SourcesInOrderForEachKind) {
    owned_font simple;
    simple.f.kind = FONT_SIMPLE;
    simple.f.winansi = 1;
    // One entry per one-byte code, zeroed: a code left at 0, such as 0x94, falls through to
    // WinAnsi and gives U+201D.
    simple.f.differences = static_cast<std::uint16_t*>(std::calloc(256, sizeof(std::uint16_t)));
    simple.f.differences[0x93] = 0x2022;
    simple.f.differences[0x41] = 0x0042;
    // A 16-bit entry holds one value, so a ligature is stored as a marker that expands to several
    // letters: first + 1 gives "fi", first + 4 gives "ffl".
    simple.f.differences[0x66] = kDiffLigatureFirst + 1;
    simple.f.differences[0x67] = kDiffLigatureFirst + 4;
    const std::uint32_t star = 0x2605;
    // Code 0x41 now has both a map entry and a difference (B); the star must win.
    tu_set(&simple.f, 0x41, &star, 1);

    owned_font plain;  // simple, no winansi
    plain.f.kind = FONT_SIMPLE;
    owned_font other;  // FONT_OTHER with winansi set: never applied
    other.f.winansi = 1;
    owned_font cid;
    cid.f.kind = FONT_TYPE0;
    // Only this code is mapped. Others stand for their own code point, as 0x4E2D does, except that
    // 0xD834 is a lone surrogate and becomes U+FFFD (EF BF BD).
    tu_set(&cid.f, 0x0102, &star, 1);

    struct row {
        const char* name;
        const font_info* f;
        std::uint32_t code;
        std::string want;
    } rows[] = {
        {"tounicode beats differences", &simple.f, 0x41, "\xE2\x98\x85"},
        {"differences beat winansi", &simple.f, 0x93, "\xE2\x80\xA2"},
        {"ligature marker fi", &simple.f, 0x66, "fi"},
        {"ligature marker ffl", &simple.f, 0x67, "ffl"},
        {"winansi quote", &simple.f, 0x94, "\xE2\x80\x9D"},
        {"winansi euro", &simple.f, 0x80, "\xE2\x82\xAC"},
        {"winansi undefined stays", &simple.f, 0x81, "\xC2\x81"},
        {"latin-1 above winansi", &simple.f, 0xE9, "\xC3\xA9"},
        {"no winansi", &plain.f, 0x93, "\xC2\x93"},
        {"other ignores winansi", &other.f, 0x93, "\xC2\x93"},
        {"byte 0 writes nothing", &plain.f, 0, ""},
        {"type0 mapped", &cid.f, 0x0102, "\xE2\x98\x85"},
        {"type0 identity", &cid.f, 0x4E2D, "\xE4\xB8\xAD"},
        {"type0 surrogate code", &cid.f, 0xD834, "\xEF\xBF\xBD"},
        {"type0 zero", &cid.f, 0, ""},
    };
    for (const row& r : rows) EXPECT_EQ(text_of(*r.f, r.code), r.want) << r.name;
}

TEST(FontsCodeWidth, EachKindAndMissingWidths) {
    // In a simple font the entry is used as it stands: 0x21 stays 0 and does not fall back to the
    // 500 given when there is no table.
    std::int16_t table[256] = {};
    table[0x20] = 250;
    table[0x41] = -3;
    font_info simple;
    simple.kind = FONT_SIMPLE;
    simple.widths = table;
    font_info other;
    // Here a negative entry means unset, so codes 1 and 3 take the default 777; code 4 equals the
    // count and is the first past the end.
    std::int16_t cw[4] = {100, -1, 300, -200};
    font_info cid;
    cid.kind = FONT_TYPE0;
    cid.cid_widths = cw;
    cid.cid_width_count = 4;
    cid.default_width = 777;
    // Sets neither table nor default_width, so the 1000 expected comes from font_info's initial
    // state.
    font_info cid_none;
    cid_none.kind = FONT_TYPE0;

    struct row {
        const char* name;
        const font_info* f;
        std::uint32_t code;
        std::int64_t want;
    } rows[] = {
        {"simple own width", &simple, 0x20, 250},
        {"simple zero outside range", &simple, 0x21, 0},
        {"simple negative is used", &simple, 0x41, -3},
        {"no widths: half", &other, 0x41, 500},
        {"cid own width", &cid, 0, 100},
        {"cid unset entry", &cid, 1, 777},
        {"cid negative entry", &cid, 3, 777},
        {"cid beyond count", &cid, 4, 777},
        {"cid without table", &cid_none, 9, 1000},
    };
    for (const row& r : rows) EXPECT_EQ(code_width(*r.f, r.code), r.want) << r.name;
}

}  // namespace
}  // namespace lectern
