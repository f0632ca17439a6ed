// Dictionaries of named references.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "syntax/name_refs.h"

namespace lectern {
namespace {

using pairs = std::vector<std::pair<std::string, std::int64_t>>;

// Runs the parser from pos and turns its rows into plain pairs that compare with ==. Names are
// built from pointer and length, so nothing here relies on a terminating zero. The pairs own their
// bytes, which lets the list be freed before returning. Success is checked with EXPECT because
// ASSERT needs a function returning void.
pairs read_refs(const std::string& text, std::int64_t pos = 0) {
    name_ref_list rows;
    const bool ok = parse_name_refs(reinterpret_cast<const std::uint8_t*>(text.data()),
                                    static_cast<std::int64_t>(text.size()), pos, &rows);
    EXPECT_TRUE(ok);
    pairs out;
    for (int i = 0; i < rows.count; ++i)
        out.emplace_back(std::string(reinterpret_cast<const char*>(rows.rows[i].name),
                                     static_cast<std::size_t>(rows.rows[i].len)),
                         rows.rows[i].number);
    name_ref_list_free(&rows);
    return out;
}

TEST(NameRefs, Dictionaries) {
    // The longest name kept has 127 bytes; these lengths sit on both sides of that limit and of
    // 64.
    const std::string n63(63, 'n');
    const std::string n64(64, 'n');
    const std::string n127(127, 'n');
    const std::string n128(128, 'n');
    // Rows are wanted in text order, with nested dictionaries flattened into the same list. Text
    // that is cut short still parses successfully and keeps the rows read so far. In "/A 5/B 6"
    // the slash after 5 is swallowed, so B is never seen as a name.
    struct row {
        const char* name;
        std::string text;
        pairs want;
    } rows[] = {
        {"two references", "<< /F1 5 0 R /F2 7 0 R >>", {{"F1", 5}, {"F2", 7}}},
        {"nested dictionary", "<< /F1 5 0 R /Sub << /F3 9 0 R >> /F2 7 0 R >>",
         {{"F1", 5}, {"F3", 9}, {"F2", 7}}},
        {"string hides >>", "<< /T (x>>y) /F1 5 0 R >>", {{"F1", 5}}},
        {"escaped paren in string", "<< /T (a\\)>>) /F1 5 0 R >>", {{"F1", 5}}},
        {">> after a string ends it", "<< /F1 5 0 R /T (x)>> /F9 8 0 R", {{"F1", 5}}},
        {"name-number inside a string", "<< /T (/F9 12) >>", {{"F9", 12}}},
        {"zero and negative", "<< /F1 0 0 R /F2 -3 >>", {}},
        {"byte after the number is skipped", "<< /A 5/B 6 >>", {{"A", 5}}},
        {"63-byte name", "<< /" + n63 + " 4 0 R >>", {{n63, 4}}},
        {"64-byte name", "<< /" + n64 + " 4 0 R >>", {{n64, 4}}},
        {"127-byte name", "<< /" + n127 + " 4 0 R >>", {{n127, 4}}},
        {"128-byte name passed over whole", "<< /" + n128 + " 4 0 R /" + n127 + " 5 0 R >>",
         {{n127, 5}}},
        {"200-byte name passed over whole", "<< /" + n127 + n64 + "x 4 0 R /F1 5 0 R >>",
         {{"F1", 5}}},
        {"unterminated", "<< /F1 5 0 R", {{"F1", 5}}},
        {"unterminated string", "<< /F1 5 0 R /T (abc /F2 6 0 R >>", {{"F1", 5}, {"F2", 6}}},
        {"name without number", "<< /Type /Font /F1 5 0 R >>", {{"F1", 5}}},
        {"hex string is no dictionary", "<< /A <41> /F1 5 0 R >>", {{"F1", 5}}},
        {"lone < as the last byte", "<< /F1 5 0 R <", {{"F1", 5}}},
        {"name runs into the end", "<< /F1", {}},
        {"empty", "", {}},
    };
    for (const row& r : rows) EXPECT_EQ(read_refs(r.text), r.want) << r.name;
}

TEST(NameRefs, StartsAtPosAndReadsEveryRow) {
    // Offset 9 is the "<<": X lies before it and F2 after the matching close, so neither is read.
    EXPECT_EQ(read_refs("/X 1 0 R << /F1 5 0 R >> /F2 6 0 R", 9), (pairs{{"F1", 5}}));
    // 15 is the length of the text. Starting there, or at a negative offset, succeeds with no
    // rows.
    EXPECT_EQ(read_refs("<< /F1 5 0 R >>", 15), pairs{});
    EXPECT_EQ(read_refs("<< /F1 5 0 R >>", -1), pairs{});

    std::string big = "<<";
    pairs want;
    // Numbering starts at 1 because a reference to object 0 gives no row.
    for (int i = 1; i <= 5000; ++i) {
        big += " /F" + std::to_string(i) + " " + std::to_string(i) + " 0 R";
        want.emplace_back("F" + std::to_string(i), i);
    }
    EXPECT_EQ(read_refs(big + " >>"), want);

    // A list is emptied before it is filled again.
    name_ref_list rows;
    const std::string two = "<< /A 1 0 R /B 2 0 R >>", one = "<< /C 3 0 R >>";
    ASSERT_TRUE(parse_name_refs(reinterpret_cast<const std::uint8_t*>(two.data()),
                                static_cast<std::int64_t>(two.size()), 0, &rows));
    // The same list goes in again without being freed; a count of 1 shows that A and B are gone.
    ASSERT_TRUE(parse_name_refs(reinterpret_cast<const std::uint8_t*>(one.data()),
                                static_cast<std::int64_t>(one.size()), 0, &rows));
    // Must hold before rows[0] is read, hence ASSERT.
    ASSERT_EQ(rows.count, 1);
    EXPECT_EQ(rows.rows[0].number, 3);
    name_ref_list_free(&rows);
}

}  // namespace
}  // namespace lectern
