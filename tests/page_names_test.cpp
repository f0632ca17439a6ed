// A page's names: tables registered in turn, lookups between them, against
// the plain search of every table in order; enough lookups of missing names
// that the page merges its tables part way through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "page/accel/page_names.h"

namespace lectern {
namespace {

struct plain_table {
    std::vector<std::pair<std::string, std::int64_t>> rows;
};

std::int64_t plain_find(const std::vector<plain_table>& tables, const std::string& name) {
    for (const plain_table& t : tables)
        for (const auto& [n, v] : t.rows)
            if (n == name) return v;
    return -1;
}

const std::uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(PageNames, SameAsSearchingEveryTableInOrder) {
    std::mt19937 rng(7);
    std::vector<std::string> pool;  // names live here for the tables' views
    pool.reserve(20000);
    for (int k = 0; k < 20000; ++k) pool.push_back("N" + std::to_string(k));
    for (int round = 0; round < 3; ++round) {
        page_names p;
        std::vector<plain_table> plain;
        bool merged = false;
        for (int step = 0; step < 3000; ++step) {
            if (rng() % 4 == 0) {
                // A table of a few names, some already in earlier tables,
                // or (rarely) none at all.
                auto* t = static_cast<name_table*>(std::malloc(sizeof(name_table)));
                *t = name_table{};
                plain_table pt;
                const int n = static_cast<int>(rng() % 6);
                for (int i = 0; i < n; ++i) {
                    const std::string& name = pool[rng() % 2000];
                    const auto v = static_cast<std::int64_t>(rng() % 100000 + 1);
                    ASSERT_TRUE(name_table_add(t, bytes(name), static_cast<std::int32_t>(name.size()), v));
                    if (plain_find({pt}, name) < 0) pt.rows.emplace_back(name, v);
                }
                ASSERT_TRUE(page_names_add(&p, t, true));
                plain.push_back(pt);
                continue;
            }
            // Mostly names no table has, so that probes pile up.
            const std::string& name = pool[rng() % 3 ? 2000 + rng() % 18000 : rng() % 2000];
            std::int64_t num = -1;
            const std::int32_t i =
                page_names_lookup(&p, bytes(name), static_cast<std::int32_t>(name.size()), &num);
            ASSERT_GE(i, 0);
            if (p.rows[i].value < 0 && num >= 0) p.rows[i].value = num;
            EXPECT_EQ(p.rows[i].value, plain_find(plain, name)) << name << " step " << step;
            merged = merged || p.merging;
        }
        EXPECT_TRUE(merged);
        page_names_free(&p);
    }
}

}  // namespace
}  // namespace lectern
