// Choosing the catalog and walking the page tree.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc_test_helpers.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

using test::loaded_doc;
using test::pdf_builder;
using nums = std::vector<std::int64_t>;

std::string page(int parent) { return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R >>"; }

TEST(DocPageTree, NestedTreeInDepthFirstOrder) {
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Attributes on intermediate nodes (inherited by pages) do not change
    // the walk; the inline Resources dictionary is not a kid.
    b.object(2, "<< /Type /Pages /Resources << /Font << /F1 9 0 R >> >> /MediaBox [0 0 612 792] "
                "/Kids [10 0 R 3 0 R 13 0 R] /Count 4 >>");
    b.object(3, "<< /Type /Pages /Parent 2 0 R /Kids [11 0 R 4 0 R] >>");
    b.object(4, "<< /Type /Pages /Parent 3 0 R /Kids [12 0 R] /Rotate 90 >>");
    for (int p : {10, 11, 12, 13}) b.object(p, page(2));
    b.root(1);
    loaded_doc d(b.build());
    ASSERT_EQ(d.rc, 0) << d.error();
    EXPECT_EQ(d.pages(), (nums{10, 11, 12, 13}));
    EXPECT_EQ(d.doc.has_pages, 1);
    EXPECT_EQ(d.doc.catalog_num, 1);
}

struct outcome_row {
    std::string name;
    std::vector<std::pair<int, std::string>> objects;
    int root;  // 0: no Root in the trailer
    int rc;
    nums pages;
    std::int64_t catalog;
};

TEST(DocPageTree, Outcomes) {
    const std::string cat = "<< /Type /Catalog /Pages 2 0 R >>";
    outcome_row rows[] = {
        {"catalog by type, no Root", {{5, cat}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, page(2)}}, 0, 0, {3}, 5},
        {"Root names a missing object",
         {{5, cat}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, page(2)}}, 40, 0, {3}, 5},
        {"object 1 without Catalog", {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, page(2)}},
         0, 0, {3}, 1},
        {"Pages names a page", {{1, "<< /Type /Catalog /Pages 3 0 R >>"}, {3, page(1)}}, 1, 0, {3}, 1},
        {"catalog typed as a page", {{1, "<< /Type /Page /Catalog 1 >>"}}, 1, 0, {1}, 1},
        {"first positive Pages value", {{1, "<< /Type /Catalog /Pages 0 /Pages 3 0 R >>"}, {3, page(1)}}, 1, 0, {3}, 1},
        {"no Pages entry", {{1, "<< /Type /Catalog >>"}, {3, page(1)}}, 1, 0, {}, 1},
        {"no catalog and no object 1", {{3, page(2)}}, 0, 0, {}, 1},
        {"catalog without dictionary", {{1, "[/Catalog]"}, {3, page(2)}}, 1, 0, {}, 1},
        {"root without Kids", {{1, cat}, {2, "<< /Type /Pages >>"}}, 1, 0, {}, 1},
        {"empty Kids", {{1, cat}, {2, "<< /Type /Pages /Kids [ ] >>"}}, 1, 0, {}, 1},
        {"Kids of nodes without pages", {{1, cat}, {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                                         {3, "<< /Type /Pages /Kids [] >>"}}, 1, 0, {}, 1},
        {"page listed twice", {{1, cat}, {2, "<< /Type /Pages /Kids [3 0 R 3 0 R] >>"}, {3, page(2)}}, 1, 0, {3, 3}, 1},
        {"inline dictionary among kids",
         {{1, cat}, {2, "<< /Type /Pages /Kids [3 0 R << /X 4 0 R >> 5 0 R] >>"}, {3, page(2)}, {5, page(2)}},
         1, 0, {3, 5}, 1},
        {"reference without generation", {{1, cat}, {2, "<< /Type /Pages /Kids [3 R] >>"}, {3, page(2)}}, 1, 0, {3}, 1},
        {"node lists itself", {{1, cat}, {2, "<< /Type /Pages /Kids [3 0 R 2 0 R] >>"}, {3, page(2)}}, 1, -1, {}, 1},
        {"node under two parents",
         {{1, cat}, {2, "<< /Type /Pages /Kids [3 0 R 3 0 R] >>"}, {3, "<< /Type /Pages /Kids [4 0 R] >>"}, {4, page(3)}},
         1, -1, {}, 1},
        {"missing kid", {{1, cat}, {2, "<< /Type /Pages /Kids [3 0 R 9 0 R] >>"}, {3, page(2)}}, 1, -1, {}, 1},
        {"kid of another type", {{1, cat}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Font >>"}}, 1, -1, {}, 1},
        {"root of another type", {{1, "<< /Type /Catalog /Pages 3 0 R >>"}, {3, "<< /Type /Font >>"}}, 1, -1, {}, 1},
        {"indirect Kids", {{1, cat}, {2, "<< /Type /Pages /Kids 12 0 R >>"}, {12, "[3 0 R]"}, {3, page(2)}},
         1, -1, {}, 1},
        {"Kids names page objects by a bare R",  // 'R' alone reads as object 0
         {{1, cat}, {2, "<< /Type /Pages /Kids [/P R] >>"}, {3, page(2)}}, 1, -1, {}, 1},
    };
    for (const outcome_row& r : rows) {
        pdf_builder b;
        for (const auto& [num, body] : r.objects) b.object(num, body);
        if (r.root) b.root(r.root);
        loaded_doc d(b.build());
        EXPECT_EQ(d.rc, r.rc) << r.name << ": " << d.error();
        if (r.rc == 0) {
            EXPECT_EQ(d.pages(), r.pages) << r.name;
            EXPECT_EQ(d.doc.has_pages, r.pages.empty() ? 0 : 1) << r.name;
            EXPECT_EQ(d.doc.catalog_num, r.catalog) << r.name;
        } else {
            EXPECT_EQ(d.error(), "broken page tree in " + d.path) << r.name;
        }
    }
}

TEST(DocPageTree, LongKidsArraysListEveryKid) {
    // One flat Kids array of 11,280 pages, as merging tools write it.
    constexpr int kPages = 11280;
    std::string file =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [";
    for (int k = 0; k < kPages; ++k) file += std::to_string(10 + k) + " 0 R ";
    file += "] >> endobj\n";
    for (int k = 0; k < kPages; ++k)
        file += std::to_string(10 + k) + " 0 obj << /Type /Page /Parent 2 0 R >> endobj\n";
    loaded_doc d(file);
    ASSERT_EQ(d.rc, 0) << d.error();
    ASSERT_EQ(d.doc.pages.count, kPages);
    for (int k = 0; k < kPages; ++k) ASSERT_EQ(d.doc.pages.items[k].num, 10 + k) << k;

    // A kid far down the array follows the rules of the first: one missing
    // kid after 5000 good ones breaks the tree.
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int k = 0; k < 5000; ++k) kids += "3 0 R ";
    b.object(2, "<< /Type /Pages /Kids [" + kids + "99 0 R] >>");
    b.object(3, page(2));
    b.root(1);
    loaded_doc broken(b.build());
    EXPECT_EQ(broken.rc, -1);
    EXPECT_EQ(broken.error(), "broken page tree in " + broken.path);
}

// Nodes whose Kids arrays never close, each running over the next node's
// dictionary to the same shared references, then "] endobj".
std::string overlapping_kids(int nodes, int shared) {
    std::string file =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 10 0 R >> endobj\n3 0 obj << /Type /Page >> endobj\n";
    for (int k = 0; k < nodes; ++k)
        file += std::to_string(10 + k) + " 0 obj << /Type /Pages /Kids [" +
                std::to_string(k + 1 < nodes ? 11 + k : 3) + " 0 R >>\n";
    for (int k = 0; k < shared; ++k) file += "3 0 R ";
    return file + "] endobj\n";
}

TEST(DocPageTree, KidsScansOverEachOthersBytesStayLinear) {
    // Each node lists the shared references again; while that stays below
    // the file's size the tree loads as before.
    loaded_doc small(overlapping_kids(3, 5));
    ASSERT_EQ(small.rc, 0) << small.error();
    EXPECT_EQ(small.doc.pages.count, 1 + 3 * 5);

    // 3000 nodes over 3000 shared references would list 9 million pages
    // from 120 kB: such a tree is broken.
    loaded_doc big(overlapping_kids(3000, 3000));
    EXPECT_EQ(big.rc, -1);
    EXPECT_EQ(big.error(), "broken page tree in " + big.path);
}

TEST(DocPageTree, VeryDeepTreeNeedsNoDeepStack) {
    // Node k's kids are a page and node k+1: pages come out in tree order.
    constexpr int kDepth = 100000;
    std::string file = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 10 0 R >> endobj\n";
    for (int k = 0; k < kDepth; ++k) {
        const int node = 10 + 2 * k;
        const std::string next = k + 1 < kDepth ? " " + std::to_string(node + 2) + " 0 R" : "";
        file += std::to_string(node) + " 0 obj << /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R" + next +
                "] >> endobj\n" + std::to_string(node + 1) + " 0 obj << /Type /Page >> endobj\n";
    }
    loaded_doc d(file);
    ASSERT_EQ(d.rc, 0) << d.error();
    ASSERT_EQ(d.doc.pages.count, kDepth);
    EXPECT_EQ(d.doc.pages.items[0].num, 11);
    EXPECT_EQ(d.doc.pages.items[kDepth - 1].num, 10 + 2 * (kDepth - 1) + 1);

    // The same chain closed into a cycle at the bottom is broken.
    std::string cyclic = file;
    const std::string last = std::to_string(10 + 2 * (kDepth - 1) + 1) + " 0 R]";
    cyclic.replace(cyclic.rfind(last), last.size(), last.substr(0, last.size() - 1) + " 10 0 R]");
    loaded_doc c(cyclic);
    EXPECT_EQ(c.rc, -1);
    EXPECT_EQ(c.error(), "broken page tree in " + c.path);
}

TEST(DocPageTree, PagesAfterADeepSubtreeKeepTheirOrder) {
    // The root lists a deep chain first and a page after it: the page comes
    // last, as a recursive walk would list it.
    std::string file = "%x\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                       "2 0 obj << /Type /Pages /Kids [10 0 R 3 0 R] >> endobj\n3 0 obj << /Type /Page >> endobj\n";
    for (int k = 0; k < 50; ++k) {
        const int node = 10 + 2 * k;
        file += std::to_string(node) + " 0 obj << /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R" +
                (k + 1 < 50 ? " " + std::to_string(node + 2) + " 0 R" : "") + "] >> endobj\n" +
                std::to_string(node + 1) + " 0 obj << /Type /Page >> endobj\n";
    }
    loaded_doc d(file);
    ASSERT_EQ(d.rc, 0) << d.error();
    ASSERT_EQ(d.doc.pages.count, 51);
    EXPECT_EQ(d.doc.pages.items[0].num, 11);
    EXPECT_EQ(d.doc.pages.items[49].num, 10 + 2 * 49 + 1);
    EXPECT_EQ(d.doc.pages.items[50].num, 3);
}

}  // namespace
}  // namespace lectern

namespace lectern {
namespace {

// The catalog rule applied entry by entry to a loaded index.
std::int64_t catalog_by_rule(const document& doc) {
    for (std::int32_t i = 0; i < doc.objs.count; ++i) {
        const obj_entry& e = doc.objs.items[i];
        if (e.in_objstm) {
            if (e.bytes_len > 7 && find_name(e.bytes, e.bytes_len, 0, e.bytes_len, "Catalog") >= 0) return e.num;
        } else if (e.dict_pos >= 0) {
            if (find_name(doc.data, doc.len, e.dict_pos, e.endobj_pos > 0 ? e.endobj_pos : doc.len, "Catalog") >= 0)
                return e.num;
        }
    }
    return 1;
}

TEST(DocPageTree, CatalogFoundByNameInOverlappingMembers) {
    // Members of an object stream overlap when offsets do not increase, and a
    // member's bytes may cut "/Catalogue" down to "/Catalog".
    std::mt19937 rng(5);
    const char* pieces[] = {"/Catalog", "/Catalogue", "ue", " ", "x", "/", "(a)"};
    for (int round = 0; round < 300; ++round) {
        std::string members;
        while (members.size() < 60) members += pieces[rng() % 7];
        const int n = 2 + static_cast<int>(rng() % 6);
        std::string header;
        for (int k = 0; k < n; ++k)
            header += std::to_string(20 + k) + " " + std::to_string(rng() % members.size()) + " ";
        std::string dict = "/Type /ObjStm /N " + std::to_string(n) + " /First " + std::to_string(header.size());
        pdf_builder b;
        b.object(3, rng() % 3 == 0 ? "<< /X /Catalog >>" : "<< /X 1 >>");
        b.stream(4, dict, header + members);
        loaded_doc d(b.build());
        ASSERT_EQ(d.rc, 0) << round << ": " << d.error();
        ASSERT_EQ(d.doc.catalog_num, catalog_by_rule(d.doc)) << "round " << round;
    }
}

}  // namespace
}  // namespace lectern
