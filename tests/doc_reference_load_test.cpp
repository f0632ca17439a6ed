// doc_load against a plain, unoptimised loader written here entry by entry
// (linear lookups, quadratic pruning, every container expanded, recursive
// page walk), on random files rich in overlapping and damaged structure.
// The loader's hit indexes, memoised walks and shared blocks must give the
// same index, trailer facts, catalog and pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "doc/obj_type.h"
#include "doc_test_helpers.h"
#include "filters/inflate.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

// The C-locale whitespace set: space and bytes 9 to 13. NUL is not in it, so scan() rejects a
// header whose parts are separated by a NUL.
bool c_space(std::uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
// Letters and digits only. It decides where a token ends: "R]" closes a reference while "Rx" does
// not, and the digits in "x12" do not start an object number.
bool word(std::uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// One index entry together with its own copy of the text. For compressed objects e.bytes stays
// unset here, so readers take the text from bytes and its length from e.bytes_len.
struct ref_entry {
    obj_entry e;
    std::string bytes;  // a compressed object's text
};

// What the plain loader concludes about one file. A root_num of -1 means that no usable Root was
// found. When rc is -1 only err carries information, since fail() starts from a fresh value.
struct ref_doc {
    int rc = 0;
    std::string err;
    std::int64_t root_num = -1;
    int encrypted = 0;
    std::vector<ref_entry> objs;
    std::int64_t max_num = 0;
    std::int64_t catalog_num = -1;
    std::vector<std::int64_t> pages;
    int has_pages = 0;
};

// Loads a file in separate passes over two lists. raw_ collects every entry found in the bytes,
// first direct objects and later the members of object streams; out_.objs receives the survivors
// in raw_ order. The entry order is part of the result: it settles which duplicate wins and which
// object is taken as the catalog, and the tests compare it position by position.
class reference_loader {
public:
    // Keeps a pointer into s and copies nothing, so the string must outlive the loader. The result
    // of run() owns its data and may outlive both.
    explicit reference_loader(const std::string& s)
        : d_(reinterpret_cast<const std::uint8_t*>(s.data())), len_(static_cast<std::int64_t>(s.size())) {}

    // The order matters. extents() looks up indirect lengths among all scanned objects, so it
    // precedes prune(); prune() needs the data ends that extents() sets; objstm() appends members
    // after pruning, so they are not tested against stream ranges. An empty index is reported
    // before encryption, so a file with both conditions says "no PDF objects found".
    ref_doc run() {
        trailer();
        scan();
        extents();
        prune();
        objstm();
        final_index();
        if (out_.objs.empty()) return fail("no PDF objects found");
        if (out_.encrypted) return fail("encrypted");
        catalog_and_pages();
        return out_;
    }

private:
    // Builds a new result instead of editing out_, so no entries or pages gathered so far leak
    // into a failed load.
    ref_doc fail(const std::string& msg) {
        ref_doc r;
        r.rc = -1;
        r.err = msg;
        return r;
    }

    // Whitespace is skipped before the position is noted, so *ok becomes true only when the parser
    // itself moved on. This tells a real 0 from a missing number.
    std::int64_t int_after(std::int64_t at, std::int64_t end, bool* ok) const {
        std::int64_t i = skip_ws(d_, at, end);
        const std::int64_t before = i;
        const std::int64_t v = parse_int_at(d_, end, &i);
        *ok = i != before;
        return v;
    }

    // Starts at the last startxref in the file and fills root_num and encrypted. A missing keyword
    // or an offset outside the file leaves the defaults, and the catalog is then chosen by name.
    void trailer() {
        std::int64_t last = -1;
        for (std::int64_t a = find_kw(d_, len_, 0, "startxref"); a >= 0; a = find_kw(d_, len_, a + 9, "startxref")) last = a;
        if (last < 0) return;
        std::int64_t p = last + 9;
        std::int64_t x = parse_int_at(d_, len_, &p);
        if (x < 0 || x >= len_) return;
        // At most 32 cross-reference streams are followed, so a Prev that points back to its own
        // stream still ends.
        for (int count = 0;;) {
            x = skip_ws(d_, x, len_);
            if (x >= len_) return;
            if (kw_at(d_, x, len_, "xref")) {
                // With a classic table every later "trailer" in the file is read in file order,
                // and each one with a usable Root overwrites the previous, so the last wins. In
                // the stream chain further down the first Root wins instead.
                for (std::int64_t t = find_kw(d_, len_, x + 4, "trailer"); t >= 0; t = find_kw(d_, len_, t + 1, "trailer")) {
                    const std::int64_t q = skip_ws(d_, t + 7, len_);
                    if (q >= len_) continue;
                    std::int64_t end = find_kw(d_, len_, q, "startxref");
                    if (end < 0) end = len_;
                    // A "trailer" not followed by a dictionary, for example the word inside some
                    // text, is passed over and the search goes on.
                    if (q >= end || d_[q] != '<') continue;
                    for (std::int64_t a = find_name(d_, len_, q, end, "Root"); a >= 0; a = find_name(d_, len_, a + 1, end, "Root")) {
                        bool ok;
                        const std::int64_t v = int_after(a + 5, end, &ok);
                        if (ok && v >= 0) {
                            out_.root_num = v;
                            break;
                        }
                    }
                    if (find_name(d_, len_, q, end, "Encrypt") >= 0) out_.encrypted = 1;
                }
                return;
            }
            if (!digit(d_[x])) return;
            // The offset must lead to an object header. The generation may be absent: if no
            // integer is read, i stays put and "obj" is expected right there.
            std::int64_t i = x;
            while (i < len_ && digit(d_[i])) ++i;
            i = skip_ws(d_, i, len_);
            std::int64_t j = i;
            parse_int_at(d_, len_, &j);
            if (j != i) i = skip_ws(d_, j, len_);
            if (!kw_at(d_, i, len_, "obj")) return;
            const std::int64_t r = skip_ws(d_, i + 3, len_);
            std::int64_t end = len_;
            if (r < len_ && d_[r] == '<') {
                // The search range stops at the stream keyword, so bytes of the stream data cannot
                // pass for Prev, Root or Encrypt.
                const std::int64_t s = dict_stream_kw(d_, len_, r);
                if (s > 0) end = s;
            }
            std::int64_t prev = -1;
            bool ok;
            // Only the first Prev counts. A value outside the file is treated like no Prev and
            // ends the chain.
            if (std::int64_t a = find_name(d_, len_, r, end, "Prev"); a >= 0) {
                const std::int64_t v = int_after(a + 5, end, &ok);
                if (ok && v >= 0 && v < len_) prev = v;
            }
            if (out_.root_num == -1) {
                if (std::int64_t a = find_name(d_, len_, r, end, "Root"); a >= 0) {
                    const std::int64_t v = int_after(a + 5, end, &ok);
                    if (ok && v >= 0) out_.root_num = v;
                }
            }
            if (find_name(d_, len_, r, end, "Encrypt") >= 0) out_.encrypted = 1;
            ++count;
            if (prev < 0 || count >= 32) return;
            x = prev;
        }
    }

    // Finds each "obj" keyword and reads the header backwards: generation, whitespace, number. In
    // "12 0obj" p is 4, the generation is at 3, the blank at 2 and the number spans 0 to 1, giving
    // 12; no blank is needed before the keyword. Entries are added in file order, and duplicates
    // are kept for later passes.
    void scan() {
        for (std::int64_t p = 0; p <= len_ - 4; ++p) {
            if (!kw_at(d_, p, len_, "obj") || p < 2) continue;
            std::int64_t j = p - 1;
            while (j > 0 && c_space(d_[j])) --j;
            if (j == 0 || !digit(d_[j])) continue;
            bool bad = false;
            while (digit(d_[j])) {
                // Digits reaching back to the first byte of the file leave no room for an object
                // number, so this is no header.
                if (j == 0) { bad = true; break; }
                --j;
            }
            if (bad || !c_space(d_[j])) continue;
            while (j > 0 && c_space(d_[j])) --j;
            if (!digit(d_[j])) continue;
            const std::int64_t last = j;
            while (j > 0 && digit(d_[j - 1])) --j;
            // A letter or digit directly before the number makes it part of a longer word, so "x12
            // 0 obj" yields no object.
            if (j > 0 && word(d_[j - 1])) continue;
            // The sum is unsigned so that very long digit runs wrap without undefined behaviour; a
            // result that is zero or negative as a signed value is dropped.
            std::uint64_t v = 0;
            for (std::int64_t k = j; k <= last; ++k) v = v * 10 + (d_[k] - '0');
            if (static_cast<std::int64_t>(v) < 1) continue;
            obj_entry e;
            e.num = static_cast<std::int64_t>(v);
            e.hdr_pos = j;
            const std::int64_t q = skip_ws(d_, p + 3, len_);
            if (q < len_ && d_[q] == '<') {
                e.dict_pos = q;
                const std::int64_t s = dict_stream_kw(d_, len_, q);
                // A stream object is kept even without an endobj at this point, because that
                // search has to start after its data, whose end extents() works out. Other objects
                // need an endobj now or they are not recorded.
                if (s >= 0) {
                    e.stream_pos = s;
                    e.has_stream = 1;
                    e.data_pos = data_start(s);
                    raw_.push_back(e);
                    continue;
                }
                e.endobj_pos = find_kw(d_, len_, q, "endobj");
            } else {
                e.endobj_pos = find_kw(d_, len_, p + 3, "endobj");
            }
            if (e.endobj_pos >= 0) raw_.push_back(e);
        }
    }

    // Data starts after the line end that follows "stream", with blanks before that line end
    // allowed. CR LF, a lone CR and a lone LF all count. Without a line end exactly one byte is
    // skipped, whatever it is: "stream BT" starts at B, but "streamBT" starts at T.
    std::int64_t data_start(std::int64_t s) const {
        const std::int64_t e = s + 6;
        if (e >= len_) return e;
        std::int64_t i = e;
        while (i < len_ && (d_[i] == ' ' || d_[i] == '\t')) ++i;
        if (i >= len_) return e + 1;
        if (d_[i] == '\r') return i + 1 < len_ && d_[i + 1] == '\n' ? i + 2 : i + 1;
        if (d_[i] == '\n') return i + 1;
        return e + 1;
    }

    // Returns the first entry with this number in file order, unlike final_index(), where the last
    // one wins. It serves indirect lengths only, while raw_ is still unpruned.
    const obj_entry* raw_find(std::int64_t num) const {
        for (const obj_entry& e : raw_)
            if (e.num == num) return &e;
        return nullptr;
    }

    // Candidate length, or -1 for the keyword search.
    std::int64_t candidate(const obj_entry& e) const {
        const std::int64_t end = e.stream_pos;
        for (std::int64_t a = find_name(d_, len_, e.dict_pos, end, "Length"); a >= 0;
             a = find_name(d_, len_, a + 1, end, "Length")) {
            std::int64_t i = skip_ws(d_, a + 7, end);
            if (i >= end) return -1;
            // An array gives its last non-negative integer, so "[0 13]" means 13. An array without
            // one moves on to the next Length entry.
            if (d_[i] == '[') {
                std::int64_t lastv = -1;
                for (++i; i < end && d_[i] != ']';) {
                    std::int64_t j = i;
                    const std::int64_t v = parse_int_at(d_, end, &j);
                    if (j == i) { ++i; continue; }
                    if (v >= 0) lastv = v;
                    i = j;
                }
                if (lastv >= 0) return lastv;
                continue;
            }
            if (digit(d_[i]) || d_[i] == '-') {
                std::int64_t j = i;
                const std::int64_t v = parse_int_at(d_, end, &j);
                // A negative value is ignored and the next Length is tried: "/Length -5 /Length
                // 13" gives 13.
                if (j == i || v < 0) continue;
                std::int64_t g = skip_ws(d_, j, end);
                const std::int64_t g0 = g;
                parse_int_at(d_, end, &g);
                bool is_ref = false;
                // A reference needs a second integer before the R. "/Length 7 0 R" looks up object
                // 7, whereas "/Length 7 R" reads no generation and is taken as the plain length 7.
                if (g != g0) {
                    g = skip_ws(d_, g, end);
                    is_ref = g < end && d_[g] == 'R' && (g + 1 == end || !word(d_[g + 1]));
                }
                if (!is_ref) return v;
                const obj_entry* t = raw_find(v);
                if (!t || t->has_stream) return -1;
                // The target's value is read from the file again, starting at its header: step
                // over number, generation and "obj", then take the integer. Anything but a
                // non-negative integer there leads to the keyword search.
                std::int64_t k = t->hdr_pos;
                while (k < len_ && digit(d_[k])) ++k;
                k = skip_ws(d_, k, len_);
                while (k < len_ && digit(d_[k])) ++k;
                k = skip_ws(d_, k, len_);
                if (kw_at(d_, k, len_, "obj")) k = skip_ws(d_, k + 3, len_);
                const std::int64_t k0 = k;
                const std::int64_t w = parse_int_at(d_, len_, &k);
                return k == k0 || w < 0 ? -1 : w;
            }
        }
        return -1;
    }

    // Sets data_end and endobj_pos for each stream. Updating entries in place is harmless, because
    // candidate() reads only hdr_pos and has_stream of other entries, and neither changes here.
    void extents() {
        for (obj_entry& e : raw_) {
            if (!e.has_stream) continue;
            e.data_end = -1;
            const std::int64_t L = candidate(e);
            // Comparing L with the bytes that remain, instead of adding it to data_pos first,
            // keeps a huge Length from overflowing.
            if (L >= 0 && L < len_ - e.data_pos) {
                std::int64_t k = e.data_pos + L;
                while (k < len_ && c_space(d_[k])) ++k;
                // A Length is believed only if "endstream" follows it, with nothing but whitespace
                // between. Otherwise the end comes from the keyword search.
                if (k + 9 <= len_ && std::memcmp(d_ + k, "endstream", 9) == 0) e.data_end = e.data_pos + L;
            }
            if (e.data_end < 0) {
                // One line end before the keyword belongs to the syntax, not to the data. With
                // data_pos 100 and "ab" CR LF "endstream", t is 104 and data_end becomes 102,
                // which leaves "ab". Without any "endstream" the data runs to the end of the file.
                const std::int64_t t = find_kw(d_, len_, e.data_pos + 1, "endstream");
                if (t < 0) e.data_end = len_;
                else if (d_[t - 1] == '\n') e.data_end = t - 1 > e.data_pos && d_[t - 2] == '\r' ? t - 2 : t - 1;
                else if (d_[t - 1] == '\r') e.data_end = t - 1;
                else e.data_end = t;
            }
            if (e.data_end < e.data_pos) e.data_end = e.data_pos;
            e.endobj_pos = find_kw(d_, len_, e.data_end + 1, "endobj");
        }
    }

    // Drops streams without an endobj and objects whose header lies inside another stream's data.
    // Removed entries no longer cover others, so the outcome depends on the order of removal, and
    // that order has to stay as it is.
    void prune() {
        std::size_t i = 0;
        while (i < raw_.size()) {
            bool dead = raw_[i].has_stream && raw_[i].endobj_pos == -1;
            for (std::size_t j = 0; j < raw_.size() && !dead; ++j)
                dead = j != i && raw_[j].has_stream && raw_[j].data_pos >= 0 && raw_[j].data_pos <= raw_[i].hdr_pos &&
                       raw_[i].hdr_pos < raw_[j].data_end;
            if (!dead) { ++i; continue; }
            // The last entry fills the gap and i stays put, so the moved entry is tested too. This
            // reorders the list: with B dead, A B C D becomes A D C. If C and D share a number, C
            // now wins as the later one.
            raw_[i] = raw_.back();
            raw_.pop_back();
        }
    }

    // Returns the first value of at least min among all entries with this name, or -1. objstm()
    // asks for N from 1 and First from 0, so "/N 0" does not count as a member count.
    std::int64_t first_int(std::int64_t start, std::int64_t end, const char* name, std::int64_t min) const {
        const std::int64_t k = static_cast<std::int64_t>(std::strlen(name));
        for (std::int64_t a = find_name(d_, len_, start, end, name); a >= 0; a = find_name(d_, len_, a + 1, end, name)) {
            bool ok;
            const std::int64_t v = int_after(a + 1 + k, end, &ok);
            if (ok && v >= min) return v;
        }
        return -1;
    }

    // The name is looked for only up to the stream keyword, so "/ObjStm" within the data does not
    // make an object a container.
    bool container(const obj_entry& e) const {
        return !e.in_objstm && e.has_stream && e.dict_pos >= 0 &&
               find_name(d_, len_, e.dict_pos, e.stream_pos > 0 ? e.stream_pos : len_, "ObjStm") >= 0;
    }

    void objstm() {
        // The count is fixed before members are appended, so an extracted member is never opened
        // as a container itself.
        const std::size_t direct = raw_.size();
        for (std::size_t c = 0; c < direct; ++c) {
            // This has to be a copy: push_back below may reallocate raw_ and would leave a
            // reference dangling.
            const obj_entry e = raw_[c];
            if (!container(e)) continue;
            const std::int64_t n = e.data_end - e.data_pos;
            if (n < 0 || n > 268435456) continue;
            const std::int64_t dend = e.stream_pos > 0 ? e.stream_pos : len_;
            std::string dec;
            if (find_name(d_, len_, e.dict_pos, dend, "FlateDecode") >= 0) {
                bool ok = false;
                // The decoded size is unknown, so the block grows fourfold until the output fits:
                // for 100 input bytes 864, 3456, 13824 and so on. A fault still keeps the bytes
                // decoded before it. The container is skipped if a block of 256 MiB or more is
                // still too small.
                for (std::int64_t cap = 8 * n + 64;; cap *= 4) {
                    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[static_cast<std::size_t>(cap)]);
                    std::int64_t got = 0;
                    const inflate_status st = inflate_decode(d_ + e.data_pos, n, block.get(), cap, &got);
                    if (st == inflate_status::done || st == inflate_status::fault) {
                        dec.assign(reinterpret_cast<const char*>(block.get()), static_cast<std::size_t>(got));
                        ok = true;
                        break;
                    }
                    if (st != inflate_status::output_full || cap > 268435455) break;
                }
                if (!ok) continue;
            } else {
                dec.assign(reinterpret_cast<const char*>(d_ + e.data_pos), static_cast<std::size_t>(n));
            }
            const std::int64_t N = first_int(e.dict_pos, dend, "N", 1);
            if (N < 0) continue;
            const std::int64_t first = first_int(e.dict_pos, dend, "First", 0);
            if (first < 0) continue;
            const auto dlen = static_cast<std::int64_t>(dec.size());
            if (N > 100000 || first > dlen) continue;
            const auto* db = reinterpret_cast<const std::uint8_t*>(dec.data());
            std::vector<std::int64_t> nums, offs;
            std::int64_t pos = 0;
            bool bad = false;
            for (std::int64_t k = 0; k < N && !bad; ++k) {
                nums.push_back(read_int_adv(db, dlen, &pos));
                offs.push_back(read_int_adv(db, dlen, &pos));
                // One negative number or offset discards the whole container, including the pairs
                // read before it.
                bad = nums.back() < 0 || offs.back() < 0;
            }
            if (bad) continue;
            // Members above 1 MiB draw on a common budget of the size of the member area. Offsets
            // may overlap, so without it a few bytes of header could ask for many copies of the
            // same large text.
            std::int64_t large_left = dlen - first;
            for (std::int64_t k = 0; k < N; ++k) {
                // A member ends where the next one in the header begins, and the last ends with
                // the data. With 50 bytes after First and offsets 0, 20, 12 the sizes are 20, -8
                // and 38: the second is skipped, and the first and third overlap.
                const std::int64_t size = k + 1 < N ? offs[k + 1] - offs[k] : dlen - first - offs[k];
                if (nums[k] < 1 || size < 1 || first + offs[k] + size > dlen) continue;
                if (size > 1048576) {
                    if (size > large_left) continue;
                    large_left -= size;
                }
                obj_entry m;
                m.num = nums[k];
                m.in_objstm = 1;
                m.bytes_len = size;
                raw_.push_back(m);
                // raw_bytes_ runs parallel to raw_. Resizing gives the direct entries before the
                // first member empty strings, so one index fits both lists.
                raw_bytes_.resize(raw_.size());
                raw_bytes_.back() = dec.substr(static_cast<std::size_t>(first + offs[k]), static_cast<std::size_t>(size));
            }
        }
        raw_bytes_.resize(raw_.size());
    }

    // Leaves one entry per number. The last direct object wins; a compressed one counts only when
    // no direct one exists, and then the last of those. With object 5 direct at positions 0 and 3
    // and compressed at 7, only position 3 stays. Containers are left out, and so are numbers
    // above kMaxObjectNumber.
    void final_index() {
        std::int64_t m = 0;
        for (const obj_entry& e : raw_)
            if (e.num <= kMaxObjectNumber && e.num > m) m = e.num;
        std::vector<int> dir(static_cast<std::size_t>(m + 1), -1), comp(static_cast<std::size_t>(m + 1), -1);
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            const obj_entry& e = raw_[i];
            if (e.num > m) continue;
            if (e.in_objstm) comp[e.num] = static_cast<int>(i);
            else if (!container(e)) dir[e.num] = static_cast<int>(i);
        }
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            const obj_entry& e = raw_[i];
            if (e.num > m) continue;
            const bool keep = e.in_objstm ? dir[e.num] == -1 && comp[e.num] == static_cast<int>(i)
                                          : dir[e.num] == static_cast<int>(i);
            if (!keep) continue;
            out_.objs.push_back({e, raw_bytes_[i]});
            if (e.num > out_.max_num) out_.max_num = e.num;
        }
    }

    const ref_entry* find(std::int64_t num) const {
        for (const ref_entry& r : out_.objs)
            if (r.e.num == num) return &r;
        return nullptr;
    }

    // Types are read by obj_type itself, not by a second implementation, so a mistake inside that
    // function would not show up as a difference here. The member text is passed separately
    // because e.bytes is unset.
    int type(const ref_entry& r) const {
        return obj_type(d_, len_, r.e, r.e.in_objstm ? reinterpret_cast<const std::uint8_t*>(r.bytes.data()) : nullptr,
                        r.e.in_objstm ? r.e.bytes_len : 0);
    }

    // The dictionary span as (buffer, start, end); false without one.
    bool span(const ref_entry& r, const std::uint8_t** buf, std::int64_t* start, std::int64_t* end) const {
        if (r.e.in_objstm) {
            *buf = reinterpret_cast<const std::uint8_t*>(r.bytes.data());
            *start = 0;
            *end = r.e.bytes_len;
            return true;
        }
        // A direct object that is an array or a number has no dictionary to search.
        if (r.e.dict_pos < 0) return false;
        *buf = d_;
        *start = r.e.dict_pos;
        *end = r.e.stream_pos > 0 ? r.e.stream_pos : r.e.endobj_pos > 0 ? r.e.endobj_pos : len_;
        return true;
    }

    // The trailer's Root is used only if that object survived into the index. Otherwise the first
    // entry that mentions the name in index order is taken, and without one the answer is 1,
    // whether or not object 1 exists.
    std::int64_t choose_catalog() const {
        if (out_.root_num >= 0 && find(out_.root_num)) return out_.root_num;
        for (const ref_entry& r : out_.objs) {
            if (r.e.in_objstm) {
                const auto* b = reinterpret_cast<const std::uint8_t*>(r.bytes.data());
                // "/Catalog" has eight bytes, so shorter members cannot contain it.
                if (r.e.bytes_len > 7 && find_name(b, r.e.bytes_len, 0, r.e.bytes_len, "Catalog") >= 0) return r.e.num;
            } else if (r.e.dict_pos >= 0) {
                // This range runs to endobj, even for a stream, so the name may also be found in
                // stream data. span() would stop at the stream keyword.
                const std::int64_t end = r.e.endobj_pos > 0 ? r.e.endobj_pos : len_;
                if (find_name(d_, len_, r.e.dict_pos, end, "Catalog") >= 0) return r.e.num;
            }
        }
        return 1;
    }

    // Appends the pages below object n in tree order. The result is -1 for a broken tree, 0 for a
    // node that lists nothing, and otherwise positive. The recursion is as deep as the tree, which
    // suits the small files generated here.
    int resolve(std::int64_t n, std::vector<unsigned char>& visited) {
        const ref_entry* r = find(n);
        if (!r) return -1;
        const int t = type(*r);
        if (t == kObjPage) {
            out_.pages.push_back(n);
            return 1;
        }
        if (t != kObjPages) return -1;
        if (n >= 0 && n <= out_.max_num) {
            // Marks are not taken back when a node is finished, so a node reached twice breaks the
            // tree even without a cycle. Pages are not marked and may be listed repeatedly.
            if (visited[n]) return -1;
            visited[n] = 1;
        }
        const std::uint8_t* b;
        std::int64_t start, end;
        if (!span(*r, &b, &start, &end)) return 0;
        const std::int64_t at = find_name(b, end, start, end, "Kids");
        if (at < 0) return 0;
        std::int64_t i = skip_ws(b, at + 5, end);
        if (i >= end) return 0;
        // Without a bracket a digit is accepted too, and the scan below reads the reference as a
        // kid. "/Kids 12 0 R" thus lists object 12, and if that is an array rather than a page or
        // node, the tree is broken.
        if (b[i] == '[') {
            i = skip_ws(b, i + 1, end);
            if (i >= end) return 0;
        } else if (!digit(b[i])) {
            return 0;
        }
        std::vector<std::int64_t> kids;
        while (i < end && b[i] != ']') {
            // References inside an inline dictionary are not kids: "[3 0 R << /X 4 0 R >> 5 0 R]"
            // lists 3 and 5. Depth is counted so that nested dictionaries are skipped as a whole,
            // and the byte right after the last ">>" is skipped as well.
            if (b[i] == '<' && i + 1 < end && b[i + 1] == '<') {
                int depth = 0;
                while (i < end) {
                    if (i + 1 < end && b[i] == '<' && b[i + 1] == '<') { ++depth; i += 2; }
                    else if (i + 1 < end && b[i] == '>' && b[i + 1] == '>') {
                        i += 2;
                        if (--depth == 0) { ++i; break; }
                    } else ++i;
                }
                continue;
            }
            if (!word(b[i])) { ++i; continue; }
            // The number defaults to 0 and the generation is optional. "3 R" names object 3, and
            // an R with no number before it names object 0, which the index cannot hold, so "[/P
            // R]" breaks the tree.
            std::int64_t v = 0, j = i;
            while (j < end && digit(b[j])) v = v * 10 + (b[j++] - '0');
            parse_int_at(b, end, &j);
            j = skip_ws(b, j, end);
            if (j < end && b[j] == 'R' && (j + 1 == end || !word(b[j + 1]))) {
                kids.push_back(v);
                i = j + 1;
            } else {
                // Moves on by one byte, not by one token. In "12 3 0 R" neither 12 nor the
                // remaining 2 is followed by a generation and R, then 3 is read as the kid.
                ++i;
            }
        }
        if (kids.empty()) return 0;
        // Kids are resolved after the whole array has been read, in array order, so the pages of a
        // nested node come before those of its later siblings. A missing kid or one of another
        // type breaks the entire tree.
        for (std::int64_t k : kids) {
            const ref_entry* kr = find(k);
            if (!kr) return -1;
            const int kt = type(*kr);
            if (kt == kObjPage) out_.pages.push_back(k);
            else if (kt == kObjPages) { if (resolve(k, visited) < 0) return -1; }
            else return -1;
        }
        // This is the number of pages collected so far in the whole walk, not below this node.
        // Callers only look at its sign.
        return static_cast<int>(out_.pages.size());
    }

    void catalog_and_pages() {
        out_.catalog_num = choose_catalog();
        const ref_entry* cat = find(out_.catalog_num);
        if (!cat) return;
        std::int64_t root = -1;
        // A catalog object that is itself typed as a page or a node serves as the root, and its
        // Pages entry is not consulted.
        if (type(*cat) != 0) {
            root = cat->e.num;
        } else {
            const std::uint8_t* b;
            std::int64_t start, end;
            if (!span(*cat, &b, &start, &end)) return;
            // Takes the first positive value, so "/Pages 0 /Pages 3 0 R" leads to object 3.
            // Without one the document loads with no pages and no error.
            for (std::int64_t a = find_name(b, end, start, end, "Pages"); a >= 0 && root < 0;
                 a = find_name(b, end, a + 1, end, "Pages")) {
                bool ok;
                std::int64_t i = skip_ws(b, a + 6, end);
                const std::int64_t i0 = i;
                const std::int64_t v = parse_int_at(b, end, &i);
                ok = i != i0;
                if (ok && v > 0) root = v;
            }
            if (root < 0) return;
        }
        std::vector<unsigned char> visited(static_cast<std::size_t>(out_.max_num + 1), 0);
        const int r = resolve(root, visited);
        if (r < 0) {
            // The whole result is replaced, so the index built so far is given up along with the
            // pages.
            out_ = fail("broken page tree");
            return;
        }
        out_.has_pages = r > 0;
    }

    const std::uint8_t* d_;
    std::int64_t len_;
    std::vector<obj_entry> raw_;
    // Member texts by raw_ position, empty for direct objects. It is filled only after prune(),
    // which therefore has no second list to reorder.
    std::vector<std::string> raw_bytes_;
    ref_doc out_;
};

// Pieces of files: headers, dictionaries of every Length form, page-tree
// nodes, catalogs, object streams, trailers and stray syntax.
std::string random_file(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Only the numbers 1 to 9 are used, so duplicates, references that hit something and cycles
    // turn up often.
    auto num = [&] { return std::to_string(1 + pick(9)); };
    const char* ws[] = {" ", "\n", "\r\n", "\r", "\t", "\v", "  "};
    auto w = [&] { return std::string(ws[pick(7)]); };
    std::string s = pick(2) ? "%PDF-1.4\n" : "";
    const int pieces = 3 + pick(25);
    for (int k = 0; k < pieces; ++k) {
        const std::string hdr = num() + w() + std::to_string(pick(3)) + w() + "obj" + w();
        switch (pick(16)) {
        case 0: case 1: {
            // A third of the streams hold a complete object in their data, which prune() must drop
            // when the data range covers it.
            const std::string data = std::string("BT (x) Tj ET ") + (pick(3) ? "" : num() + " 0 obj << >> endobj ");
            std::string len_entry;
            switch (pick(7)) {
            case 0: len_entry = "/Length " + std::to_string(data.size()); break;
            case 1: len_entry = "/Length " + num() + " 0 R"; break;
            case 2: len_entry = "/Length [0 " + std::to_string(data.size()) + "]"; break;
            case 3: len_entry = "/Length -5 /Length " + std::to_string(data.size()); break;
            case 4: len_entry = "/Length " + std::to_string(pick(40)); break;
            case 5: len_entry = "/Length " + num() + " R"; break;
            default: break;
            }
            const char* eol[] = {"\n", "\r\n", "\r", "", " \n"};
            // The line ends vary on both sides of the data, and "endstream" and "endobj" are each
            // missing one time in six, so both the Length check and the keyword search are
            // exercised.
            s += hdr + "<< " + len_entry + " >>" + w() + "stream" + eol[pick(5)] + data + eol[pick(5)] +
                 (pick(6) ? "endstream" : "") + w() + (pick(6) ? "endobj\n" : "");
            break;
        }
        case 2: s += hdr + std::to_string(pick(50)) + w() + "endobj\n"; break;
        case 3: s += hdr + "<< /Type /Page /Parent " + num() + " 0 R >>" + w() + "endobj\n"; break;
        case 4: {
            std::string kids;
            // Counting down to 0 inclusive gives one to four kids.
            for (int n = pick(4); n >= 0; --n) kids += num() + " 0 R ";
            if (!pick(5)) kids += "<< /X 3 0 R >> ";
            s += hdr + "<< /Type /Pages /Kids [" + kids + "] /Count 1 >>" + w() + "endobj\n";
            break;
        }
        case 5: s += hdr + "<< /Type /Catalog /Pages " + num() + " 0 R >>" + w() + "endobj\n"; break;
        case 6: case 7: {
            // An object stream: members that are pages, nodes, catalogs or
            // numbers, a header that may be damaged.
            const int n = 1 + pick(4);
            std::string head, body;
            for (int m = 0; m < n; ++m) {
                // One offset in eight is arbitrary, which produces overlapping, out-of-order and
                // out-of-range members.
                head += num() + " " + std::to_string(pick(8) ? body.size() : pick(30)) + " ";
                const char* members[] = {"<< /Type /Page >> ", "<< /Type /Pages /Kids [3 0 R 4 0 R] >> ",
                                         "<< /Type /Catalog /Pages 2 0 R >> ", "12 ", "<</Type/Catalog"};
                body += members[pick(5)];
                // Runs that compress far below an eighth, so the first block is too small.
                if (!pick(6)) body += std::string(4000, ' ');
            }
            if (!pick(8)) head += "x ";
            const std::string raw = head + body;
            const bool flate = pick(2);
            const std::string data = flate ? test::zlib_compress(raw) : raw;
            // N and First are each replaced one time in eight, so they can disagree with the
            // header. An N of 0 makes the container unusable.
            std::string dict = "/Type /ObjStm /N " + std::to_string(pick(8) ? n : pick(3)) + " /First " +
                               std::to_string(pick(8) ? head.size() : static_cast<std::size_t>(pick(40)));
            if (flate) dict += " /Filter /FlateDecode";
            s += hdr + "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                 "\nendstream\nendobj\n";
            break;
        }
        case 8: s += "trailer\n<< /Root " + num() + " 0 R" + (pick(6) ? "" : " /Encrypt 9 0 R") + " >>\n"; break;
        case 9: s += "xref\n0 1\n0000000000 65535 f \n"; break;
        case 10: {
            // startxref at some offset already written, maybe an xref.
            const std::size_t at = s.empty() ? 0 : rng() % s.size();
            const std::size_t x = s.find(pick(2) ? "xref" : " obj", at);
            std::size_t target = x == std::string::npos ? at : x;
            // A hit on " obj" lies behind the number and generation. Stepping back to the start of
            // the line usually makes the offset point at the header's first digit, as the chain in
            // trailer() expects.
            if (x != std::string::npos && s.compare(x, 4, " obj") == 0) {
                while (target > 0 && s[target - 1] != '\n') --target;
            }
            s += "startxref\n" + std::to_string(target) + "\n%%EOF\n";
            break;
        }
        case 11: s += hdr + "<< /Type /XRef /Root " + num() + " 0 R /Prev " + std::to_string(pick(200)) + " >>\nstream\nxx\nendstream\nendobj\n"; break;
        case 12: {
            // Dictionaries that run on, often many in a row, so that later
            // walks meet earlier ones.
            const char* opens[] = {"<<", "<", "<(", "<< /Length 3 /N 1 /Kids [1 0 R] /Catalog "};
            for (int n = pick(3) ? 1 : 1 + pick(120); n > 0; --n) s += num() + " 0 obj " + opens[pick(4)] + w();
            break;
        }
        // The ">>" within the string must not close the dictionary. In half the cases the string
        // stays open and runs on into the following pieces.
        case 13: s += hdr + "<< /S (a>>b" + (pick(2) ? ")" : "") + " >>" + w() + "endobj\n"; break;
        case 14: {
            const char* stray[] = {"endstream\n", "endobj\n", "<", "(", "\\", ")", "",
                                   "8388608 0 obj 1 endobj\n", "8388607 0 obj 1 endobj\n", "x12 0 obj 1 endobj\n",
                                   "12 0obj 1 endobj\n", "%%comment 4 0 obj\n", "stream\n"};
            int r = pick(13);
            if ((r == 7 || r == 8) && pick(20)) r = 5;  // the largest numbers make 32 MiB tables: rarely
            // A NUL cannot come from the table, because appending a C string stops at it; the
            // empty entry 6 only holds its place.
            if (r == 6) s.push_back('\0');  // NUL is PDF whitespace, not C-locale space
            else s += stray[r];
            break;
        }
        default: s += hdr + "[" + num() + " 0 R]" + w() + "endobj\n"; break;
        }
    }
    return s;
}

// doc_load and the plain loader on one file; where names the file in failures.
void expect_plain_load(const std::string& file, const std::string& where) {
    // Compares both loaders field by field and in entry order. The ASSERT macros leave only this
    // function, so callers check HasFatalFailure() to stop at the first differing file.
    const ref_doc want = reference_loader(file).run();
    test::loaded_doc got(file, "reference.pdf");
    ASSERT_EQ(got.rc, want.rc) << where << "\nerror: " << got.error();
    if (want.rc != 0) {
        // The expected text is only a part of the real message, which also names the file. After a
        // failure there is no index left to compare.
        EXPECT_NE(got.error().find(want.err), std::string::npos) << where;
        return;
    }
    ASSERT_EQ(got.doc.root_num, want.root_num) << where;
    ASSERT_EQ(got.doc.objs.count, static_cast<std::int32_t>(want.objs.size())) << where;
    for (std::int32_t i = 0; i < got.doc.objs.count; ++i) {
        const obj_entry& g = got.doc.objs.items[i];
        const obj_entry& r = want.objs[static_cast<std::size_t>(i)].e;
        const std::string at = where + "\nentry " + std::to_string(i);
        ASSERT_EQ(g.num, r.num) << at;
        ASSERT_EQ(g.hdr_pos, r.hdr_pos) << at;
        ASSERT_EQ(g.dict_pos, r.dict_pos) << at;
        ASSERT_EQ(g.stream_pos, r.stream_pos) << at;
        ASSERT_EQ(g.data_pos, r.data_pos) << at;
        ASSERT_EQ(g.data_end, r.data_end) << at;
        ASSERT_EQ(g.endobj_pos, r.endobj_pos) << at;
        ASSERT_EQ(g.has_stream, r.has_stream) << at;
        ASSERT_EQ(g.in_objstm, r.in_objstm) << at;
        ASSERT_EQ(g.bytes_len, r.bytes_len) << at;
        // Compares the text itself, as equal lengths would not show a member cut from the wrong
        // offset.
        if (g.in_objstm)
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(g.bytes), static_cast<std::size_t>(g.bytes_len)),
                      want.objs[static_cast<std::size_t>(i)].bytes)
                << at;
    }
    ASSERT_EQ(got.doc.max_num, want.max_num) << where;
    ASSERT_EQ(got.doc.catalog_num, want.catalog_num) << where;
    ASSERT_EQ(got.pages(), want.pages) << where;
    ASSERT_EQ(got.doc.has_pages, want.has_pages) << where;
}

TEST(DocReferenceLoad, MatchesThePlainLoaderOnRandomFiles) {
    // A fixed seed repeats the same sequence of random draws on each run, and the failure message
    // contains the whole generated file.
    std::mt19937 rng(2026);
    for (int round = 0; round < 2000; ++round) {
        const std::string file = random_file(rng);
        expect_plain_load(file, "round " + std::to_string(round) + "\n" + file);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Page trees whose dictionaries run on to shared far ends: nodes with open
// Kids arrays over deeper nodes, and types that stand after other
// dictionaries, strings, comments and non-page /Type values.
std::string run_on_tree_file(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto num = [&] { return std::to_string(1 + pick(9)); };
    std::string s = "%PDF-1.4\n" + num() + " 0 obj <</Type/Catalog/Pages " + num() + " 0 R>> endobj\n";
    for (int k = 3 + pick(20); k > 0; --k) {
        switch (pick(12)) {
        case 0: case 1: {
            s += num() + " 0 obj <</Type/Pages/Kids[";
            for (int r = pick(4); r > 0; --r) s += num() + " 0 R ";
            // Two out of three Kids arrays stay open, so they go on collecting references from the
            // nodes that follow.
            if (pick(3) == 0) s += "]>>";
            s += "\n";
            break;
        }
        case 2: s += num() + " 0 obj <<"; break;
        // The inner dictionary has a page type but the outer one, left open, has none yet. A later
        // " /Type" piece may supply it.
        case 3: s += num() + " 0 obj << /A << /Type /Page >>"; break;
        case 4: s += " /Type /Page"; break;
        case 5: s += " /Type /Pages"; break;
        case 6: s += " /Type /Font"; break;
        case 7: s += ">>"; break;
        // An even run of 2 to 12 signs can close up to six open dictionaries at once.
        case 8: s += std::string(2 * static_cast<std::size_t>(1 + pick(6)), '>'); break;
        case 9: {
            // The types in the string and in the comment are decoys that must not be taken for the
            // node's type.
            const char* bits[] = {" (a /Type /Page)", " % /Type /Pages\n", " <ab>", " " , " 3 0 R", "]"};
            s += bits[pick(6)];
            break;
        }
        case 10: s += num() + " 0 obj <</Type/Page>> endobj\n"; break;
        default: s += pick(2) ? " endobj\n" : "] endobj\n"; break;
        }
    }
    // Without a final endobj, trailing objects that find none are not recorded, so both endings
    // are tried.
    return s + (pick(2) ? " endobj\n" : "");
}

TEST(DocReferenceLoad, MatchesThePlainLoaderOnRunOnPageTrees) {
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round) {
        const std::string file = run_on_tree_file(rng);
        expect_plain_load(file, "round " + std::to_string(round) + "\n" + file);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Pages whose dictionaries open strings that close only in far runs of
// ')' (some escaped), so type searches read strings of thousands of bytes.
std::string far_string_tree_file(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Numbers start at 3, so the catalog and the root node at the front are not redefined by the
    // later pieces.
    auto num = [&] { return std::to_string(3 + pick(400)); };
    std::string s = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[";
    for (int r = 1 + pick(200); r > 0; --r) s += num() + " 0 R ";
    s += "]>> endobj\n";
    for (int k = 3 + pick(12); k > 0; --k) {
        switch (pick(10)) {
        case 0: case 1: {
            // A block of headers, each string nesting all later ones.
            for (int h = 20 + pick(150); h > 0; --h) s += num() + " 0 obj <<(" + (pick(4) ? "\n" : "\\");
            break;
        }
        case 2: s += num() + " 0 obj <<("; break;
        case 3: s += num() + " 0 obj <</A(\\"; break;
        // Runs of 1 to 1500 may close all open levels or only some of them, which moves the point
        // where a string ends far from its start.
        case 4: s += std::string(static_cast<std::size_t>(1 + pick(1500)), ')'); break;
        case 5: s += std::string(static_cast<std::size_t>(1 + pick(600)), '('); break;
        case 6: s += pick(2) ? " /Type /Page" : " /Type /Pages"; break;
        // An escaped ")" does not close a string, so counting parentheses alone would end it too
        // early.
        case 7: s += pick(2) ? ">>" : "\\)"; break;
        case 8: s += num() + " 0 obj <</Type/Page>> endobj\n"; break;
        default: s += " endobj\n"; break;
        }
    }
    return s + (pick(2) ? " endobj\n" : "");
}

TEST(DocReferenceLoad, MatchesThePlainLoaderOnStringsClosingFarAway) {
    std::mt19937 rng(91);
    // Fewer rounds than in the other tests, since these files hold long runs and many headers.
    for (int round = 0; round < 400; ++round) {
        const std::string file = far_string_tree_file(rng);
        expect_plain_load(file, "round " + std::to_string(round) + "\n" + file);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace lectern
