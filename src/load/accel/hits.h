// Where does find_kw or find_name first hit from a start? Answered from
// the sorted hits of one pass over the file per keyword or name.
//
// A whole-word keyword hit and a find_name hit do not depend on where a
// search starts (the byte before a hit is examined even at the start), so
// the sorted hits of one pass answer every later search by binary search.
// The loader relies on this where many objects' ranges overlap (headers
// whose dictionaries run into one another), which would otherwise make each
// search cost the whole shared range.
// Bound: one pass over the file per keyword or name, one entry per hit;
// each search O(log hits).
// Held against find_kw and find_name by tests/doc_file_hits_test.cpp.
#pragma once

#include <cstdint>
#include <vector>

namespace lectern {

// Sorted positions of every whole-word occurrence of a keyword in the file;
// find_kw from any start is the first element at or after it.
struct keyword_positions {
    std::vector<std::int64_t> at;
    // First occurrence at or after start, or -1.
    std::int64_t first_from(std::int64_t start) const;
    // The same, cheaper when starts mostly increase (a scan in file order).
    std::int64_t next_from(std::int64_t start);

private:
    std::size_t cursor_ = 0;
};
keyword_positions collect_keyword(const std::uint8_t* data, std::int64_t len, const char* kw);

// collect_keyword's answers for "obj" and "endobj" from one pass: both end
// in "j", which text and dictionaries seldom hold elsewhere, where a pass
// per keyword would stop at every "o" or "e".
struct object_keywords {
    keyword_positions obj, endobj;
};
object_keywords collect_object_keywords(const std::uint8_t* data, std::int64_t len);

// Sorted positions of every find_name hit of a name over the whole file.
// Hits do not depend on the search start, and a range that ends at a
// whole-word keyword (stream, endobj) or at the file's end cannot cut a
// name that ends in a letter or digit, so find_name over such a range is
// the first hit at or after its start that ends inside it. Dictionaries of
// many headers may share one range end; this answers each in O(log n).
struct name_positions {
    std::vector<std::int64_t> at;
    std::int64_t name_len = 0;
    // Index of the first hit at or after start.
    std::size_t first_index(std::int64_t start) const;
    // The hit at index i when it lies wholly before end, else -1.
    std::int64_t hit_before(std::size_t i, std::int64_t end) const;
    // find_name(data, len, start, end, name) for such a range.
    std::int64_t first_in(std::int64_t start, std::int64_t end) const {
        return hit_before(first_index(start), end);
    }
};
name_positions collect_name(const std::uint8_t* data, std::int64_t len, const char* name);

// The hits of every name the loader looks for, from one pass over the file:
// each is collect_name's answer for that name.
struct file_names {
    name_positions length, objstm, flate, n, first, kids, catalog;
};
file_names collect_names(const std::uint8_t* data, std::int64_t len);

}  // namespace lectern
