/*
 * Maps glyph names to code points and recognises Latin ligature names. A name is looked up whole,
 * first in agl_tab and then as a hexadecimal form; if both fail, the part before its first "."
 * goes through the same two steps. Zero means no match throughout.
 */
#include "fonts/glyph_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fonts/font_info.h"
#include "fonts/tables.h"

namespace lectern {
namespace {

constexpr std::size_t kMaxBaseName = 64;  // a suffixed name's base must be shorter

// Binary search: agl_tab must be sorted by name in strcmp order, or existing names will be missed.
std::uint32_t agl_lookup(const char* name) {
    int lo = 0;
    int hi = kAglCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::strcmp(name, agl_name(agl_tab[mid]));
        if (c == 0) return agl_tab[mid].cp;
        if (c > 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return 0;
}

// uniXXXX (only the four digits after "uni" count) and uX to uXXXXXX.
std::uint32_t unicode_form(const char* name) {
    if (name[0] != 'u') return 0;
    const std::size_t n = std::strlen(name);
    // Further digits are ignored: uni00410042 gives 0x41.
    if (n >= 7 && name[1] == 'n' && name[2] == 'i') {
        // Copied so that "%4x" cannot look past the four digits.
        char digits[5];
        std::memcpy(digits, name + 3, 4);
        digits[4] = '\0';
        unsigned v = 0;
        if (std::sscanf(digits, "%4x", &v) == 1) return v;
    }
    // Leaves four to six characters after the "u", as in u1F600; all must be read as hexadecimal.
    if (n >= 5 && n <= 7) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(name + 1, &end, 16);
        if (end && *end == '\0' && v >= 1 && v <= 0x10FFFF) return static_cast<std::uint32_t>(v);
    }
    return 0;
}

std::uint32_t base_lookup(const char* name) {
    const std::uint32_t cp = agl_lookup(name);
    return cp ? cp : unicode_form(name);
}

}  // namespace

std::uint32_t glyph_to_unicode(const char* name) {
    const std::uint32_t cp = base_lookup(name);
    if (cp) return cp;
    // a.sc, one.oldstyle: the part before the first "." names the glyph.
    const char* dot = std::strchr(name, '.');
    // A leading dot, as in .notdef, leaves no base name to look up.
    if (!dot || dot == name) return 0;
    const std::size_t base = static_cast<std::size_t>(dot - name);
    // The base needs room for its terminator in part, so 63 bytes is the longest accepted.
    if (base >= kMaxBaseName) return 0;
    char part[kMaxBaseName];
    std::memcpy(part, name, base);
    part[base] = '\0';
    return base_lookup(part);
}

int latin_ligature(const char* name) {
    static constexpr const char* kNames[2][kDiffLigatureCount] = {
        {"ff", "fi", "fl", "ffi", "ffl"},
        {"f_f", "f_i", "f_l", "f_f_i", "f_f_l"},
    };
    if (name[0] != 'f') return -1;
    for (const auto& row : kNames)
        for (int i = 0; i < kDiffLigatureCount; ++i)
            if (std::strcmp(name, row[i]) == 0) return i;
    return -1;
}

}  // namespace lectern
