/*
 * Checks the readers of PDF literal and hexadecimal strings on small inputs, each row giving the
 * bytes to be produced and the position where reading must stop. Both table tests read every row
 * into a fresh buffer, compare, and free it. A further test runs several reads into one buffer, to
 * show that output is appended and that reading can begin in the middle of the data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "syntax/strings.h"

namespace lectern {
namespace {

struct string_case {
    std::string_view in;
    std::string_view out;
    int result;  // literal strings only
    // One past the closing delimiter, or where the input ran out. A lone backslash at the end is
    // not consumed, so "(a\" stops at 2.
    std::int64_t end;
};

// Rows are built from literals with their sizes, so embedded NULs count.
#define ROW(in, out, result, end) string_case{std::string_view(in, sizeof(in) - 1), std::string_view(out, sizeof(out) - 1), result, end}

TEST(LiteralString, Cases) {
    // An octal escape takes at most three digits and keeps the low eight bits: \1234 is \123, an
    // S, followed by 4, and \777 is 511, cut to 0xFF.
    const string_case cases[] = {
        ROW("(a(b)c)", "a(b)c", 1, 7),
        ROW("(a\\)b)", "a)b", 1, 6),
        ROW("(\\q)", "q", 1, 4),
        ROW("(\\\\)", "\\", 1, 4),
        ROW("(\\n\\r\\t\\b\\f)", "\n\r\t\b\f", 1, 12),
        ROW("(\\(x\\))", "(x)", 1, 7),
        ROW("(\\101\\60x)", "A0x", 1, 10),
        ROW("(\\777)", "\xFF", 1, 6),
        ROW("(\\400)", "\0", 1, 6),
        ROW("(\\1234)", "S4", 1, 7),
        ROW("(\\08)", "\0" "8", 1, 5),
        ROW("(ab\\\ncd)", "abcd", 1, 8),
        ROW("(ab\\\r\ncd)", "abcd", 1, 9),
        ROW("(ab\\\rcd)", "abcd", 1, 8),
        ROW("(ab\r\ncd)", "ab\r\ncd", 1, 8),
        ROW("(a\0b)", "a\0b", 1, 5),
        ROW("(abc", "abc", 0, 4),
        ROW("(a\\", "a", 0, 2),
        ROW("(", "", 0, 1),
        ROW("((x)", "(x)", 0, 4),
        ROW("(a\\\r", "a", 0, 4),
        ROW("(\\7", "\x07", 0, 3),
        ROW("()rest", "", 1, 2),
    };
    for (const string_case& c : cases) {
        strbuf out;
        // No row expects -9, so a reader that fails to set the position is noticed.
        std::int64_t end = -9;
        const int r = parse_literal_string2(reinterpret_cast<const std::uint8_t*>(c.in.data()),
                                            static_cast<std::int64_t>(c.in.size()), 0, &out, &end);
        // The pointer is null when nothing has been stored, and that counts as an empty string.
        const std::string got = out.data ? std::string(out.data, out.len) : "";
        EXPECT_EQ(got, std::string(c.out)) << "row " << std::string(c.in);
        EXPECT_EQ(r, c.result) << "row " << std::string(c.in);
        EXPECT_EQ(end, c.end) << "row " << std::string(c.in);
        strbuf_free(&out);
    }
}

TEST(LiteralString, StartsAfterPosAndAppends) {
    const std::string_view s = "xx(one) (two)";
    strbuf out;
    std::int64_t end = 0;
    // The position given is that of the opening parenthesis, here 2, and reading starts at the
    // byte after it.
    EXPECT_EQ(parse_literal_string2(reinterpret_cast<const std::uint8_t*>(s.data()), 13, 2, &out, &end), 1);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(parse_literal_string2(reinterpret_cast<const std::uint8_t*>(s.data()), 13, 8, &out, &end), 1);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(std::string(out.data, out.len), "onetwo");
    EXPECT_EQ(out.data[out.len], '\0');
    // Reading at the last byte: nothing to read.
    EXPECT_EQ(parse_literal_string2(reinterpret_cast<const std::uint8_t*>(s.data()), 13, 12, &out, &end), 0);
    EXPECT_EQ(end, 13);
    strbuf_free(&out);
}

TEST(HexString, Cases) {
    // Bytes that are not hex digits are skipped, and an unpaired last digit is dropped: "<414>"
    // gives the single byte 0x41. The result column is unused here.
    const string_case cases[] = {
        ROW("<48 65 6C6C 6F>", "Hello", 0, 15),
        ROW("<414>", "A", 0, 5),
        ROW("<4g1>", "A", 0, 5),
        ROW("<>", "", 0, 2),
        ROW("<4a4B>tail", "JK", 0, 6),
        ROW("<41\0\n42", "AB", 0, 7),
        ROW("<", "", 0, 1),
        ROW("<0", "", 0, 2),
    };
    for (const string_case& c : cases) {
        strbuf out;
        std::int64_t end = -9;
        parse_hex_string2(reinterpret_cast<const std::uint8_t*>(c.in.data()),
                          static_cast<std::int64_t>(c.in.size()), 0, &out, &end);
        const std::string got = out.data ? std::string(out.data, out.len) : "";
        EXPECT_EQ(got, std::string(c.out)) << "row " << std::string(c.in);
        EXPECT_EQ(end, c.end) << "row " << std::string(c.in);
        strbuf_free(&out);
    }
}

#undef ROW

}  // namespace
}  // namespace lectern
