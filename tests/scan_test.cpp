/*
 * Checks the low-level PDF scanners on short inputs whose expected byte offsets are written out by
 * hand: whitespace, keywords, names, dictionaries and numbers. On top of these it checks how an
 * object's Type is found, both in the file's bytes and in a separate buffer for compressed
 * objects. Most tests walk a table of rows and print the input on failure. The search for names at
 * the top level is also compared with a plain reference version on random text. Searches report -1
 * when nothing is found.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "doc/document.h"
#include "doc/obj_type.h"
#include "syntax/scan.h"
#include "plain_readers.h"

namespace lectern {
namespace {

using namespace std::string_view_literals;

// The pointer carries no length, so calls pass size() beside it.
const std::uint8_t* bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
// Signed, to match the scanners' offsets, where -1 is a result.
std::int64_t size(std::string_view s) { return static_cast<std::int64_t>(s.size()); }

TEST(SkipWs, PassesPdfWhitespaceOnly) {
    // Inputs holding a zero byte need the sv suffix; a plain literal would be cut at the first
    // zero when converted to a string_view.
    struct row { std::string_view in; std::int64_t pos, want; } rows[] = {
        {"\0\t\n\f\r x"sv, 0, 6},
        {"  %c"sv, 0, 2},      // a comment is not whitespace
        {"\v x"sv, 0, 0},      // VT is not PDF whitespace
        {"   "sv, 0, 3},
        {"ab"sv, 5, 5},        // at or past the end: pos itself
        {"a  b"sv, 1, 3},
    };
    for (const row& r : rows)
        EXPECT_EQ(skip_ws(bytes(r.in), r.pos, size(r.in)), r.want) << "input " << r.in;
}

TEST(FindKw, WholeWordsOnly) {
    // A match needs a non-letter, or the edge of the data, on both sides. In "endstream stream"
    // the hit inside the first word is refused because "d" precedes it, and the search goes on to
    // 10.
    struct row { std::string_view in; std::int64_t start; const char* kw; std::int64_t want; } rows[] = {
        {"12 0 obj", 0, "obj", 5},
        {"endobj", 0, "obj", -1},
        {"obj", 0, "obj", 0},
        {"1 0 obj<<", 0, "obj", 4},
        {"/obj", 0, "obj", 1},
        {"endstream stream", 0, "stream", 10},
        {"startxref xref", 0, "xref", 10},
        {"xobj obj", 1, "obj", 5},       // the byte before start still counts
        {"obj obj", -7, "obj", 0},       // negative start counts as 0
        {"objx", 0, "obj", -1},
        {"\x80obj\xff"sv, 0, "obj", 1},  // high bytes are never letters
        {"ob", 0, "obj", -1},
    };
    for (const row& r : rows)
        EXPECT_EQ(find_kw(bytes(r.in), size(r.in), r.start, r.kw), r.want) << "input " << r.in;
}

TEST(KwAt, Neighbours) {
    // Tests one position without searching: "obj" at 1 in "xobj" fails on its left neighbour, and
    // a position that is negative or leaves too few bytes gives 0.
    struct row { std::string_view in; std::int64_t pos; int want; } rows[] = {
        {"obj", 0, 1}, {"xobj", 1, 0}, {"objs", 0, 0}, {" obj ", 1, 1},
        {"obj", -1, 0}, {"ob", 0, 0}, {"(obj)", 1, 1}, {"obj", 1, 0},
    };
    for (const row& r : rows) EXPECT_EQ(kw_at(bytes(r.in), r.pos, size(r.in), "obj"), r.want) << r.in;
}

TEST(FindName, EndsAtFirstNonNameByte) {
    // Letters, '_', '-' and '+' carry a name on, so "/Font_1" is no match, while '.', '#' and '*'
    // end it. An end of 99 lies past every input, leaving the data's own length as the limit. With
    // end 5, the X of "/FontX" is out of sight and the name counts as complete.
    struct row { std::string_view in; std::int64_t end; std::int64_t want; } rows[] = {
        {"/FontDescriptor", 99, -1},
        {"/Font_1", 99, -1},
        {"/Font-X", 99, -1},
        {"/Font+", 99, -1},
        {"/Font.1", 99, 0},
        {"/Font#20", 99, 0},
        {"/Font*", 99, 0},
        {"/FontX /Font", 99, 7},
        {"/FontX", 5, 0},       // ends exactly at the limit
        {"/Fon", 99, -1},
        {"//Font ", 99, 1},
        {"Font /Font", 4, -1},  // wholly before the limit
    };
    for (const row& r : rows)
        EXPECT_EQ(find_name(bytes(r.in), size(r.in), 0, r.end, "Font"), r.want) << r.in;
    // Starting at 1 passes the name at 0 and finds the second one.
    EXPECT_EQ(find_name(bytes("/Font /Font"), 11, 1, 99, "Font"), 6);
}

TEST(FindNameTop, SkipsNestingStringsAndComments) {
    // Names count at depth 0 and 1 but no deeper. In the first row the /Type at 12 belongs to the
    // inner dictionary, so the answer is the one at 27. A string, hex string or comment left open
    // swallows the rest of the data, hiding any name in it.
    struct row { std::string_view in; std::int64_t want; } rows[] = {
        {"<< /Font << /Type /Font >> /Type /Page >>", 27},
        {"<< /A (x /Type y) /Type /Pages >>", 18},
        {"<< % /Type x\n/Type /Page >>", 13},
        {"<< /A (a\\) /Type) /Type /P >>", 18},  // escaped paren inside the string
        {"<< /A ((/Type)) /Type >>", 16},       // nested parens
        {"<< /A <2F54797065> /Type >>", 19},    // hex string passed whole
        {"/Type << >>", 0},                      // depth 0 is searched too
        {"<< /Types /Type >>", 10},
        {"<< % no line end /Type", -1},
        {"<< /A (open /Type", -1},
        {"<< /A <abc /Type", -1},
        {"<< /A <", -1},
        {"<< /A (", -1},
        {">> >> << /Type >>", 9},                // depth never below 0
        {"<< << << /Type >> >> >>", -1},
    };
    for (const row& r : rows)
        EXPECT_EQ(find_name_top(bytes(r.in), size(r.in), 0, size(r.in), "Type"), r.want) << r.in;
    // An empty range finds nothing.
    EXPECT_EQ(find_name_top(bytes("<< /Type >>"), 11, 11, 11, "Type"), -1);
}

// Page-like dictionaries: nested dictionaries, hex strings, comments and
// strings before or around the names, cut off anywhere, searched from
// anywhere.
TEST(FindNameTop, MatchesTokenByTokenSearch) {
    // Near misses such as /Types, unbalanced brackets and open comments are mixed in, so that
    // joined pieces can change each other's meaning.
    static const char* const pieces[] = {"/Contents 12 0 R ", "/MediaBox [0 0 612 792]", "/Resources <</Font 3 0 R>>",
                                         "/Type /Page", "/Type/Pages", "/Type /Font ", "/Types", "<<", ">>",
                                         "<ab01>", "<", ">", "% /Type /Page\n", "%", "(a/Type)", "(a(b)\\)/Kids)",
                                         "\r", " ", "/Parent 2 0 R\n", "/Type", "/Kids [1 0 R]", "/F", "/F1"};
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(23);
    for (int round = 0; round < 4000; ++round) {
        std::string s = "<<";
        for (int k = static_cast<int>(rng() % 20); k > 0; --k) s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        s += ">>\nendobj";
        // About one round in six is cut at a random length, possibly to nothing.
        s.resize(rng() % 6 ? s.size() : rng() % (s.size() + 1));
        const std::int64_t len = size(s);
        // About one round in four starts at a random offset, and likewise for the end, which may
        // then fall before the start. Adding 1 to the size lets the offset equal the length and
        // avoids a remainder by zero on empty text.
        const std::int64_t start = rng() % 4 ? 0 : static_cast<std::int64_t>(rng() % (s.size() + 1));
        const std::int64_t end = rng() % 4 ? len : static_cast<std::int64_t>(rng() % (s.size() + 1));
        // F is also the beginning of /Font and /F1, and Type of /Types, so prefixes are tried as
        // well as whole names.
        for (const char* name : {"Type", "Kids", "F"})
            ASSERT_EQ(find_name_top(bytes(s), len, start, end, name), test::plain_find_name_top(bytes(s), len, start, end, name))
                << name << " from " << start << " to " << end << " in\n" << s;
    }
}

TEST(ObjType, PagesNodesAndOthers) {
    // The value is judged as a whole word: /PageLabel and /Pagesx give 0, though /Page_ still
    // reads as Page. A value such as /Catalog lets the search continue to a later /Type, while
    // /PageLabel ends it.
    struct row { std::string_view in; int want; } rows[] = {
        {"<</Type/Page/Parent 3 0 R>>", kObjPage},
        {"<< /Type /Pages /Kids [] >>", kObjPages},
        {"<< /Type /PageLabel /Type /Page >>", 0},  // stops at the first /Page...
        {"<< /Type /Catalog >>", 0},
        {"<< /Type /Catalog /Type /Page >>", kObjPage},  // non-Page values are passed
        {"<< /Res << /Type /Page >> /Type /Pages >>", kObjPages},
        {"<< /Type/Page", kObjPage},
        {"<< /Type /Pagesx >>", 0},
        {"<< /Type /Page_ >>", kObjPage},  // '_' is no word character
        {"<< /Type /Pag", 0},
    };
    for (const row& r : rows) {
        // Each text is read twice with the same answer wanted: first as file bytes with the
        // dictionary at 0, then through the second buffer, with in_objstm set and no file at all.
        obj_entry e;
        e.dict_pos = 0;
        EXPECT_EQ(obj_type(bytes(r.in), size(r.in), e, nullptr, 0), r.want) << "direct " << r.in;
        obj_entry c;
        c.in_objstm = 1;
        EXPECT_EQ(obj_type(nullptr, 0, c, bytes(r.in), size(r.in)), r.want) << "compressed " << r.in;
    }
}

TEST(ObjType, DirectSpanEndsAtStreamOrEndobj) {
    const std::string_view file = "1 0 obj << /A 1 >> stream /Type /Page endstream endobj";
    obj_entry e;
    e.dict_pos = 8;
    // Offset 19 is the word "stream". The /Type after it is outside the dictionary, at depth 0
    // where names are still searched, so this bound is what keeps it from being taken for the
    // object's own.
    e.stream_pos = 19;
    EXPECT_EQ(obj_type(bytes(file), size(file), e, nullptr, 0), 0);
    // The same offset now serves as endobj_pos, showing that either bound ends the span.
    e.stream_pos = -1;
    e.endobj_pos = 19;
    EXPECT_EQ(obj_type(bytes(file), size(file), e, nullptr, 0), 0);
    // With both bounds gone the span runs on and the /Page is found, which proves that the bounds
    // made the difference above.
    e.endobj_pos = -1;
    EXPECT_EQ(obj_type(bytes(file), size(file), e, nullptr, 0), kObjPage);

    // Without a dictionary there is no Type, whatever precedes the object.
    const std::string_view arr = "1 0 obj << /Type /Pages >> endobj 2 0 obj [3 0 R] endobj";
    // Object 2 starts at 34 and its endobj is at 50. dict_pos is left as constructed, and the
    // /Pages of object 1 must not be picked up.
    obj_entry a;
    a.hdr_pos = 34;
    a.endobj_pos = 50;
    EXPECT_EQ(obj_type(bytes(arr), size(arr), a, nullptr, 0), 0);
}

TEST(DictStreamKw, FindsKeywordAfterOutermostClose) {
    // The result is the offset of "stream" after the close that matches the first "<<", with
    // whitespace allowed between. A ">>" inside a string does not count: in "<< /S (a>>b) >>
    // stream" the close is at 13 and the keyword at 16.
    struct row { std::string_view in; std::int64_t want; } rows[] = {
        {"<< /Length 5 >>\r\nstream", 17},
        {"<< /A << /B 1 >> >> endobj", -1},
        {"<< /S (a>>b) >> stream", 16},
        {"<< /S (a\\)>>) >> stream", 17},
        {"<< /A <4142> >>stream", 15},
        {"<< >> streams", -1},
        {"<< >> \0\f stream"sv, 9},
        {"<< >> >> << >> stream", -1},  // ends at the first close
        {"<< /A (", -1},
        {"<< /A <", -1},
        {"<< /A >", -1},
        {"<< /S (x)", -1},                // data ends right after the string
        {"<< /A 1", -1},
    };
    for (const row& r : rows) EXPECT_EQ(dict_stream_kw(bytes(r.in), size(r.in), 0), r.want) << r.in;
    // Starting at the end of the data gives -1.
    EXPECT_EQ(dict_stream_kw(bytes("<<>>stream"), 10, 10), -1);
}

TEST(IntegerReaders, ValuesAndPositions) {
    // Both readers return -1 when there is no number, so the position is checked too. parse_int_at
    // then leaves it where it was, while read_int_adv may move on: for " x5" it ends at 2, past
    // the x, but for " R" it stops at 1, on the R. A leading '+' is accepted by read_int_adv
    // alone.
    struct row {
        std::string_view in;
        std::int64_t parse_v, parse_pos;  // parse_int_at
        std::int64_t adv_v, adv_pos;      // read_int_adv
    } rows[] = {
        {"  -17 0 R", -17, 5, -17, 5},
        {"+17", -1, 0, 17, 3},
        {" R", -1, 0, -1, 1},
        {" x5", -1, 0, -1, 2},
        {"12abc", 12, 2, 12, 2},
        {"007", 7, 3, 7, 3},
        {"   ", -1, 0, -1, 3},
        {"-", -1, 0, -1, 1},
        {"+", -1, 0, -1, 1},
        {"- 5", -1, 0, -1, 2},
        {"\0\f9"sv, 9, 3, 9, 3},
    };
    for (const row& r : rows) {
        std::int64_t p = 0;
        EXPECT_EQ(parse_int_at(bytes(r.in), size(r.in), &p), r.parse_v) << "parse " << r.in;
        EXPECT_EQ(p, r.parse_pos) << "parse pos " << r.in;
        p = 0;
        EXPECT_EQ(read_int_adv(bytes(r.in), size(r.in), &p), r.adv_v) << "adv " << r.in;
        EXPECT_EQ(p, r.adv_pos) << "adv pos " << r.in;
    }
    // At the end of the data both fail and the position stays put.
    std::int64_t p = 3;
    EXPECT_EQ(parse_int_at(bytes("123"), 3, &p), -1);
    EXPECT_EQ(read_int_adv(bytes("123"), 3, &p), -1);
    EXPECT_EQ(p, 3);
}

TEST(IntegerReaders, ReferenceListWalk) {
    const std::string_view s = "12 0 R 13 0 R";
    std::int64_t p = 0;
    EXPECT_EQ(read_int_adv(bytes(s), size(s), &p), 12);
    EXPECT_EQ(read_int_adv(bytes(s), size(s), &p), 0);
    EXPECT_EQ(read_int_adv(bytes(s), size(s), &p), -1);
    EXPECT_EQ(p, 5);  // left on the R
    // The reader stops on the R, not past it, so the caller steps over it before the next
    // reference.
    ++p;
    EXPECT_EQ(read_int_adv(bytes(s), size(s), &p), 13);
}

TEST(IntegerReaders, OverlongDigitsDoNotTrap) {
    // A sign and 38 digits, far beyond 64 bits. The returned values are not compared; both readers
    // must still pass all the digits and stop at 39.
    const std::string_view s = "-99999999999999999999999999999999999999 x";
    std::int64_t p = 0;
    parse_int_at(bytes(s), size(s), &p);
    EXPECT_EQ(p, 39);
    p = 0;
    read_int_adv(bytes(s), size(s), &p);
    EXPECT_EQ(p, 39);
}

TEST(ParseDouble, ValuesAndPositions) {
    // Reading stops at the first byte that cannot continue the number: the second dot of "1.2.3",
    // or the e of "1e5", as exponents are not read. Without a digit the result is 0.0 and the
    // position stays at 0, even after leading spaces, which tells a failure from a real zero.
    struct row { std::string_view in; double want; std::int64_t pos; } rows[] = {
        {"-.5 Td", -0.5, 3},
        {"1.2.3", 1.2, 3},
        {".5", 0.5, 2},
        {"5.", 5.0, 2},
        {"1e5", 1.0, 1},
        {"+2.25", 2.25, 5},
        {" 12", 12.0, 3},
        {".", 0.0, 0},
        {"-.", 0.0, 0},
        {"x", 0.0, 0},
        {"-", 0.0, 0},
        {"  ", 0.0, 0},
    };
    for (const row& r : rows) {
        std::int64_t p = 0;
        EXPECT_DOUBLE_EQ(parse_double_at(bytes(r.in), size(r.in), &p), r.want) << r.in;
        EXPECT_EQ(p, r.pos) << r.in;
    }
}

}  // namespace
}  // namespace lectern
