// The steps of font_parse that read one part of a font dictionary, each in
// the file named for it (differences.cpp, std14_match.cpp,
// simple_widths.cpp, cid_widths.cpp, width_lists.cpp). Each reads over a
// dictionary span (doc/lookup.h) and only ever leaves the record with less
// information when something cannot be read.
#pragma once

#include <cstdint>

#include "doc/dict_span.h"
#include "doc/document.h"
#include "doc/lookup.h"
#include "fonts/font_info.h"

namespace lectern {

inline constexpr int kMaxBaseFontName = 127;

// The encoding's Differences array (inline encoding dictionary or one given
// by reference) into f->differences.
void read_differences(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                      const dict_span& font, font_info* f);

// The built-in widths of the standard 14 font that name contains (ASCII
// case-insensitive, first match in a fixed order), or nullptr.
const std::int16_t* std14_widths_for(const char* name);

// FirstChar and Widths into widths (256 zeroed entries).
void read_simple_widths(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                        const dict_span& font, std::int16_t* widths);

// DW and W of a Type0 font's descendant into default_width and cid_widths.
void read_cid_widths(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                     const dict_span& desc, font_info* f);

// Where the numbers of an array stand, for readers of width arrays.
struct num_list {
    const std::uint8_t* buf = nullptr;
    std::int64_t pos = 0;  // first byte after "[" and its whitespace
    std::int64_t end = 0;  // reading stops here
};

// The array object num, whose body must begin with "[": a compressed
// object's bytes, or a direct object's bytes between "obj" and "endobj".
bool array_object_list(const std::uint8_t* data, std::int64_t len, const objvec& objs,
                       std::int64_t num, num_list* out);

// One integer of a width list (read_int_adv rules), a fraction being passed
// over. *ok says whether a number was read; an "R" that starts no number is
// passed as well.
std::int64_t read_width_number(const std::uint8_t* buf, std::int64_t end, std::int64_t* pos,
                               bool* ok);

}  // namespace lectern
