// The term search: on which pages a term occurs, ignoring white space and
// ASCII case, answered as JSON in a buffer of the calling thread.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

constexpr int kMaxHits = 4096;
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

// Writes the answer listing as many hits as fit with the closing part, so
// that the answer is always whole JSON and count tells what is listed.
void put_answer(char* answer, const std::int64_t* hits, int nhits) {
    char num[32];
    // Room used by the closing part "],"count":N}" for a count of k.
    auto closing_len = [&](int k) {
        return static_cast<std::size_t>(std::snprintf(num, sizeof num, "],\"count\":%d}", k));
    };
    const std::size_t room = kSearchSize - 1;
    std::size_t used = std::strlen("{\"found\":true,\"pages\":[");
    int listed = 0;
    for (int i = 0; i < nhits; ++i) {
        const std::size_t piece = static_cast<std::size_t>(
            std::snprintf(num, sizeof num, "%s%ld", i == 0 ? "" : ",", static_cast<long>(hits[i])));
        if (used + piece + closing_len(i + 1) > room) break;
        used += piece;
        listed = i + 1;
    }
    if (listed == 0) {
        put_empty_answer(answer);
        return;
    }
    std::size_t pos = static_cast<std::size_t>(
        std::snprintf(answer, kSearchSize, "{\"found\":true,\"pages\":["));
    for (int i = 0; i < listed; ++i)
        pos += static_cast<std::size_t>(std::snprintf(answer + pos, kSearchSize - pos,
                                                      "%s%ld", i == 0 ? "" : ",",
                                                      static_cast<long>(hits[i])));
    std::snprintf(answer + pos, kSearchSize - pos, "],\"count\":%d}", listed);
}

}  // namespace
}  // namespace lectern

using namespace lectern;

extern "C" const char* lectern_search(const char* path, const char* term) {
    // The empty answer stands until the whole answer is written, so any
    // failure, an escaping one included, leaves it in place.
    char* const answer = this_thread_state().search;
    put_empty_answer(answer);
    return guarded<const char*>(answer, [&]() -> const char* {
        if (!path || !term) {
            set_error("NULL argument");
            return answer;
        }
        if (term[0] == '\0') return answer;

        kept_doc* k = open_doc(path);
        if (!k || !k->doc.has_pages) return answer;

        char needle[kMaxTermBytes + 1];
        std::size_t term_len = strnlen(term, kMaxTermBytes);
        std::memcpy(needle, term, term_len);
        term_len = normalise(needle, term_len);
        const std::string_view want(needle, term_len);
        // A term of white space only (within its first kMaxTermBytes bytes)
        // is on no page: the answer is the empty one, with no page read.
        if (want.empty()) return answer;

        std::int64_t hits[kMaxHits];
        int nhits = 0;
        scoped_page_buffers keep;
        for (std::int32_t i = 0; i < k->doc.pages.count && nhits < kMaxHits; ++i) {
            owned_text page{extract_page(k->doc, i, &k->fonts, &keep.b)};
            // A page that memory ran short for may hold the term: the
            // answer would be short, so there is none.
            if (!page.p) {
                set_error("out of memory");
                return answer;
            }
            const std::size_t n = normalise(page.p, std::strlen(page.p));
            if (std::string_view(page.p, n).find(want) != std::string_view::npos)
                hits[nhits++] = static_cast<std::int64_t>(i) + 1;
        }
        put_answer(answer, hits, nhits);
        return answer;
    });
}
