// The memoised dictionary walk against dict_stream_kw itself.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "load/accel/stream_keyword_finder.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Bytes rich in nesting tokens, string delimiters, escapes and keywords.
std::string random_dicts(std::mt19937& rng, std::size_t n) {
    static const char* pieces[] = {"<", "<<", ">", ">>", "(", ")", "\\", " ", "x", "stream", " stream",
                                   "/A", "<<(", ")>>", "((", "))"};
    std::string s;
    while (s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return s;
}

// String delimiters, escapes and long runs of them, so strings close far
// away and dictionary walks enter long plain runs at many points.
std::string random_strings(std::mt19937& rng, std::size_t n) {
    static const char* pieces[] = {"(", ")", "\\", "\\(", "\\)", "<<", ">>", "/A(", ")>>", " stream", "x"};
    static const char runs[] = {'(', ')', '\\', 'x'};
    std::string s;
    while (s.size() < n) {
        if (rng() % 4 == 0)
            s.append(1 + rng() % 200, runs[rng() % sizeof runs]);
        else
            s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    }
    return s;
}

TEST(DocStreamKeyword, MatchesTheDirectWalk) {
    std::mt19937 rng(7);
    for (int round = 0; round < 800; ++round) {
        const std::size_t n = 50 + rng() % 3000;
        const std::string s = round % 2 ? random_strings(rng, n) : random_dicts(rng, n);
        const std::int64_t len = static_cast<std::int64_t>(s.size());
        stream_keyword_finder finder(bytes(s), len);
        // In file order, as the scan asks, then some random positions.
        for (std::int64_t q = 0; q < len; ++q)
            if (s[static_cast<std::size_t>(q)] == '<')
                ASSERT_EQ(finder.find(q), dict_stream_kw(bytes(s), len, q)) << "round " << round << " at " << q;
        for (int k = 0; k < 50; ++k) {
            const std::int64_t q = static_cast<std::int64_t>(rng() % static_cast<std::uint32_t>(len));
            ASSERT_EQ(finder.find(q), dict_stream_kw(bytes(s), len, q)) << "round " << round << " at " << q;
        }
    }
}

// Dictionaries as files hold them, short and long (a short one is walked
// apart from the memo, several bytes at a time), nested, with strings and
// hex strings, cut off anywhere: the walk's tokens fall on every place of
// such a step, and walks end just before, at and after its bounds.
TEST(DocStreamKeyword, OrdinaryDictionariesOfEveryLength) {
    static const char* pieces[] = {"/Length 812 ", "/Filter/FlateDecode", "/DecodeParms<</Predictor 12>>",
                                   "/BBox[0 0 612 792]", "/ID[<ab01><CD23>]", "/T(a(b)c\\)) ",
                                   "/Subtype /Image ", "/W 1", " ", "\n", "<<", ">>", "<", ">", "x"};
    std::mt19937 rng(19);
    for (int round = 0; round < 3000; ++round) {
        std::string s = "1 0 obj\n<<";
        const std::size_t body = rng() % 600;
        while (s.size() < body) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        s += rng() % 4 ? ">>\nstream\nxyz\nendstream" : ">> >>stream x";
        s.resize(rng() % 8 ? s.size() : rng() % s.size());
        const std::int64_t len = static_cast<std::int64_t>(s.size());
        stream_keyword_finder finder(bytes(s), len);
        for (std::int64_t q = 0; q < len; ++q) {
            if (s[static_cast<std::size_t>(q)] != '<') continue;
            // Where the direct walk gives way changes nothing.
            const std::int64_t walk_end = rng() % 3 ? -1 : q + static_cast<std::int64_t>(rng() % 300);
            ASSERT_EQ(finder.find(q, walk_end), dict_stream_kw(bytes(s), len, q))
                << "round " << round << " at " << q << " walk end " << walk_end;
        }
    }
}

TEST(DocStreamKeyword, HostileNestingStaysExact) {
    struct row { std::string name, unit, tail; } rows[] = {
        {"unclosed dictionaries", "1 0 obj <<\n", ""},
        {"closed at the end", "1 0 obj <<\n", std::string(6000, '>') + " stream"},
        {"unclosed strings", "1 0 obj <(\n", ""},
        {"strings closed at the end", "1 0 obj <(\n", std::string(3000, ')') + ">> >> stream"},
        {"single angle brackets", "1 0 obj <\n", "<< >> stream"},
        {"strings closing in one far run", "1 0 obj <</A(", std::string(3001, ')') + "/Type/Page>> stream"},
        {"escaped closes in the far run", "1 0 obj <</A(", std::string(3001, ')') + "\\)>> stream"},
    };
    for (const row& r : rows) {
        std::string s;
        for (int k = 0; k < 3000; ++k) s += r.unit;
        s += r.tail;
        const std::int64_t len = static_cast<std::int64_t>(s.size());
        stream_keyword_finder finder(bytes(s), len);
        for (std::int64_t q = 0; q < len; ++q)
            if (s[static_cast<std::size_t>(q)] == '<' && (q == 0 || s[static_cast<std::size_t>(q - 1)] != '<'))
                ASSERT_EQ(finder.find(q), dict_stream_kw(bytes(s), len, q)) << r.name << " at " << q;
    }
}

}  // namespace
}  // namespace lectern
