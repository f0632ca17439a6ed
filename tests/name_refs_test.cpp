// Dictionaries of named references.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "syntax/name_refs.h"

namespace lectern {
namespace {

using pairs = std::vector<std::pair<std::string, std::int64_t>>;

pairs read_refs(const std::string& text, std::int64_t pos = 0) {
    char names[kNameRefRows][kNameRefNameSize];
    std::int64_t numbers[kNameRefRows];
    const int n = parse_name_refs(reinterpret_cast<const std::uint8_t*>(text.data()),
                                  static_cast<std::int64_t>(text.size()), pos, names, numbers);
    pairs out;
    for (int i = 0; i < n; ++i) out.emplace_back(names[i], numbers[i]);
    return out;
}

TEST(NameRefs, Dictionaries) {
    const std::string n63(63, 'n');
    const std::string n64(64, 'n');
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
        {"64-byte name", "<< /" + n64 + " 4 0 R >>", {}},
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

TEST(NameRefs, StartsAtPosAndKeepsTheFirst128) {
    EXPECT_EQ(read_refs("/X 1 0 R << /F1 5 0 R >> /F2 6 0 R", 9), (pairs{{"F1", 5}}));
    EXPECT_EQ(read_refs("<< /F1 5 0 R >>", 15), pairs{});
    EXPECT_EQ(read_refs("<< /F1 5 0 R >>", -1), pairs{});

    std::string big = "<<";
    for (int i = 1; i <= 200; ++i) big += " /F" + std::to_string(i) + " " + std::to_string(i) + " 0 R";
    big += " >>";
    const pairs got = read_refs(big);
    ASSERT_EQ(got.size(), 128u);
    EXPECT_EQ(got.front(), (std::pair<std::string, std::int64_t>{"F1", 1}));
    EXPECT_EQ(got.back(), (std::pair<std::string, std::int64_t>{"F128", 128}));

    // Rows beyond the result are left as they were.
    char names[kNameRefRows][kNameRefNameSize];
    std::int64_t numbers[kNameRefRows];
    names[1][0] = 'Z';
    names[1][1] = '\0';
    numbers[1] = 42;
    const std::string one = "<< /F1 5 0 R >>";
    EXPECT_EQ(parse_name_refs(reinterpret_cast<const std::uint8_t*>(one.data()),
                              static_cast<std::int64_t>(one.size()), 0, names, numbers),
              1);
    EXPECT_STREQ(names[1], "Z");
    EXPECT_EQ(numbers[1], 42);
}

}  // namespace
}  // namespace lectern
