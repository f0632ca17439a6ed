// The term search: on which pages a term occurs, ignoring white space and
// ASCII case, answered as JSON in a buffer of the calling thread.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "api/boundary.h"
#include "api/error.h"
#include "api/kept_doc.h"
#include "api/owned_text.h"
#include "api/thread_state.h"
#include "lectern.h"
#include "page/accel/font_cache.h"
#include "page/extract.h"
#include "syntax/bytes.h"

namespace lectern {

namespace {

constexpr std::size_t kMaxTermBytes = 255;
constexpr const char* kEmptyAnswer = "{\"found\":false,\"pages\":[],\"count\":0}";

bool is_search_space(std::uint8_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0;
}

// Drops the white space bytes and lower-cases A-Z, in place; returns the new
// length. 0xA0 goes wherever it stands, inside a UTF-8 sequence too.
std::size_t normalise(char* s, std::size_t n) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < n; ++r) {
        const auto c = static_cast<std::uint8_t>(s[r]);
        if (!is_search_space(c)) s[w++] = static_cast<char>(ascii_lower(c));
    }
    return w;
}

void put_empty_answer(char* answer) { std::snprintf(answer, kSearchSize, "%s", kEmptyAnswer); }

// The answer listing every hit: in the thread's fixed buffer when it fits,
// else in its held part (search_long), which the next search frees.
const char* put_answer(thread_state& t, const std::vector<std::int64_t>& hits) {
    if (hits.empty()) return t.search;
    std::string answer = "{\"found\":true,\"pages\":[";
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (i > 0) answer += ',';
        answer += std::to_string(hits[i]);
    }
    answer += "],\"count\":" + std::to_string(hits.size()) + "}";
    if (answer.size() < sizeof t.search) {
        std::memcpy(t.search, answer.c_str(), answer.size() + 1);
        return t.search;
    }
    thread_held* held = thread_held_get();
    if (!held) return t.search;  // "out of memory" is set; the empty answer stands
    held->search_long.swap(answer);
    return held->search_long.c_str();
}

}  // namespace
}  // namespace lectern

using namespace lectern;

extern "C" const char* lectern_search(const char* path, const char* term) {
    // The empty answer stands until the whole answer is written, so any
    // failure, an escaping one included, leaves it in place.
    thread_state& t = this_thread_state();
    put_empty_answer(t.search);
    if (t.held) std::string().swap(t.held->search_long);
    return guarded<const char*>(t.search, [&]() -> const char* {
        if (!path || !term) {
            set_error("NULL argument");
            return t.search;
        }
        if (term[0] == '\0') return t.search;

        kept_doc* k = open_doc(path);
        if (!k || !k->doc.has_pages) return t.search;

        char needle[kMaxTermBytes + 1];
        std::size_t term_len = strnlen(term, kMaxTermBytes);
        std::memcpy(needle, term, term_len);
        term_len = normalise(needle, term_len);
        const std::string_view want(needle, term_len);
        // A term of white space only (within its first kMaxTermBytes bytes)
        // is on no page: the answer is the empty one, with no page read.
        if (want.empty()) return t.search;

        std::vector<std::int64_t> hits;
        scoped_page_buffers keep;
        for (std::int32_t i = 0; i < k->doc.pages.count; ++i) {
            owned_text page{extract_page(k->doc, i, &k->fonts, &keep.b)};
            // A page that memory ran short for may hold the term: the
            // answer would be short, so there is none.
            if (!page.p) {
                set_error("out of memory");
                return t.search;
            }
            const std::size_t n = normalise(page.p, std::strlen(page.p));
            if (std::string_view(page.p, n).find(want) != std::string_view::npos)
                hits.push_back(static_cast<std::int64_t>(i) + 1);
        }
        return put_answer(t, hits);
    });
}
