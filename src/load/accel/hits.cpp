/*
 * Turns one pass over the file's bytes into ascending vectors of hit offsets, then answers
 * position queries from those vectors alone. The collect functions fill the vectors, either by
 * repeated find_kw or find_name calls or by a memchr scan that visits just one candidate byte
 * value. The lookups binary search them, so a vector must stay sorted once filled. Offsets point
 * at the first byte of a keyword, or at the "/" of a name, and -1 means no hit.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "load/accel/hits.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {

keyword_positions collect_keyword(const std::uint8_t* data, std::int64_t len, const char* kw) {
    keyword_positions out;
    for (std::int64_t p = find_kw(data, len, 0, kw); p >= 0; p = find_kw(data, len, p + 1, kw))
        out.at.push_back(p);
    return out;
}

object_keywords collect_object_keywords(const std::uint8_t* data, std::int64_t len) {
    object_keywords out;
    // A keyword at i is whole when no word byte stands just before or after.
    const auto whole = [&](std::int64_t i, std::int64_t k) {
        return (i == 0 || !is_word(data[i - 1])) && (i + k == len || !is_word(data[i + k]));
    };
    // Starts at 2 because the two bytes before each "j" are read. With "7 0 obj" at offset 0, the
    // "j" is at 6 and 4 is stored.
    for (std::int64_t j = 2; j < len; ++j) {
        const void* hit = std::memchr(data + j, 'j', static_cast<std::size_t>(len - j));
        if (!hit) break;
        j = static_cast<const std::uint8_t*>(hit) - data;
        if (data[j - 2] != 'o' || data[j - 1] != 'b') continue;
        // The byte before "obj" tells the two apart: "endobj" has a word
        // byte there, and a whole "obj" has none.
        if (whole(j - 2, 3)) {
            // Offsets are pushed in the order of their "j", and within one list that distance is
            // fixed, so both lists come out sorted.
            out.obj.at.push_back(j - 2);
        } else if (j >= 5 && data[j - 5] == 'e' && data[j - 4] == 'n' && data[j - 3] == 'd' && whole(j - 5, 6)) {
            out.endobj.at.push_back(j - 5);
        }
    }
    return out;
}

std::int64_t keyword_positions::first_from(std::int64_t start) const {
    auto it = std::lower_bound(at.begin(), at.end(), start < 0 ? 0 : start);
    return it == at.end() ? -1 : *it;
}

std::int64_t keyword_positions::next_from(std::int64_t start) {
    // The cursor may stay only while the hit just before it lies below start; otherwise an earlier
    // hit could be the answer and the binary search runs again. With hits 10, 50, 90, start 60
    // leaves the cursor at 2 and gives 90; start 20 then finds 50 >= 20, resets, and gives 50.
    if (cursor_ > 0 && (cursor_ > at.size() || at[cursor_ - 1] >= start)) cursor_ = 0;
    if (cursor_ == 0) {
        cursor_ = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), start) - at.begin());
    } else {
        while (cursor_ < at.size() && at[cursor_] < start) ++cursor_;
    }
    return cursor_ < at.size() ? at[cursor_] : -1;
}

name_positions collect_name(const std::uint8_t* data, std::int64_t len, const char* name) {
    name_positions out;
    out.name_len = static_cast<std::int64_t>(std::strlen(name));
    for (std::int64_t p = find_name(data, len, 0, len, name); p >= 0; p = find_name(data, len, p + 1, len, name))
        out.at.push_back(p);
    return out;
}

namespace {

constexpr std::array<bool, 256> kNameChar = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = is_name_char(static_cast<std::uint8_t>(c));
    return t;
}();

}  // namespace

file_names collect_names(const std::uint8_t* data, std::int64_t len) {
    constexpr std::string_view kLength = "Length", kObjStm = "ObjStm", kFlate = "FlateDecode", kN = "N",
                               kFirst = "First", kKids = "Kids", kCatalog = "Catalog";
    file_names out;
    for (auto [hits, name] : {std::pair{&out.length, kLength}, {&out.objstm, kObjStm}, {&out.flate, kFlate},
                              {&out.n, kN}, {&out.first, kFirst}, {&out.kids, kKids}, {&out.catalog, kCatalog}})
        hits->name_len = static_cast<std::int64_t>(name.size());
    // A hit is a "/" followed by the name and then a byte that is no name
    // character (or the file's end). The byte after the "/" picks the one
    // or two names it may start; most "/" (in binary or base-85 data) start
    // none.
    for (std::int64_t i = 0; i + 1 < len; ++i) {
        // The last byte is left out of the search: a "/" there has no name after it, and run[0]
        // must be readable below.
        const void* slash = std::memchr(data + i, '/', static_cast<std::size_t>(len - 1 - i));
        if (!slash) break;
        i = static_cast<const std::uint8_t*>(slash) - data;
        const std::uint8_t* const run = data + i + 1;
        const std::int64_t room = len - (i + 1);
        const auto is = [&](std::string_view name) {
            const auto k = static_cast<std::int64_t>(name.size());
            // The length tests come first so that neither memcmp nor run[k] reads past the file.
            // In "/Names", N matches but the "a" after it is a name character, so it is no hit.
            return k <= room && std::memcmp(run, name.data(), name.size()) == 0 && (k == room || !kNameChar[run[k]]);
        };
        name_positions* hit = nullptr;
        switch (run[0]) {
            case 'N':
                if (is(kN)) hit = &out.n;
                break;
            case 'K':
                if (is(kKids)) hit = &out.kids;
                break;
            case 'F':
                if (is(kFirst)) {
                    hit = &out.first;
                } else if (is(kFlate)) {
                    hit = &out.flate;
                }
                break;
            case 'L':
                if (is(kLength)) hit = &out.length;
                break;
            case 'O':
                if (is(kObjStm)) hit = &out.objstm;
                break;
            case 'C':
                if (is(kCatalog)) hit = &out.catalog;
                break;
            default:
                break;
        }
        if (hit) hit->at.push_back(i);
    }
    return out;
}

std::size_t name_positions::first_index(std::int64_t start) const {
    // Gives at.size() when no hit is left, which hit_before turns into -1.
    return static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), start < 0 ? 0 : start) - at.begin());
}

std::int64_t name_positions::hit_before(std::size_t i, std::int64_t end) const {
    // The 1 counts the "/", which name_len leaves out. A "/Length" at 100 ends at 107, so end 107
    // accepts it and 106 does not.
    if (i >= at.size() || at[i] + 1 + name_len > end) return -1;
    return at[i];
}

}  // namespace lectern
