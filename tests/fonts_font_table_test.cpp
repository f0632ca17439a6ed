// load_fonts_from: the page's font table from a resource dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/dict_span.h"
#include "font_fixture.h"
#include "page/font_table.h"
#include "page/page_ctx.h"

namespace lectern {
namespace {

using test::font_fixture;
using test::pdf_builder;

// Borrows the fixture and owns only the font table that grows inside ctx. ctx points into the
// fixture's bytes and object list, so the fixture must be declared first and outlive this struct;
// the destructor then frees the table while those bytes still exist.
struct table {
    font_fixture& fx;
    page_ctx ctx;

    explicit table(font_fixture& f) : fx(f) {
        ctx.data = fx.data();
        ctx.len = fx.len();
        ctx.objs = &fx.objs();
    }
    ~table() { font_table_free(&ctx); }
    // Loads from the dictionary of object num.
    void load(std::int64_t num) {
        const obj_entry* e = fx.entry(num);
        // ASSERT_NE leaves load, not the calling test. If the object is missing the test runs on
        // with nothing loaded and fails at its own checks.
        ASSERT_NE(e, nullptr);
        load_fonts_from(&ctx, dict_span{fx.data(), e->dict_pos, e->endobj_pos});
    }
    // The names of the registered tables in order, each once.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int t = 0; t < ctx.font_names.tables.count; ++t) {
            const name_table* table = ctx.font_names.tables.items[t];  // null: no names
            for (int i = 0; table && i < table->count; ++i) {
                const name_ref& r = table->rows[i];
                std::string n(reinterpret_cast<const char*>(r.name), static_cast<std::size_t>(r.len));
                // The linear search keeps the order of first appearance, which the expected lists
                // rely on, and drops a name that a second dictionary repeats.
                if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
            }
        }
        return out;
    }
    // Gives -1 for a name no dictionary registered. A lookup is not a pure query: the first one
    // for an object adds a record, so the order of calls decides the record numbers.
    std::int32_t record_of(const std::string& name) {
        return font_for_name(&ctx, reinterpret_cast<const std::uint8_t*>(name.data()),
                             static_cast<std::int32_t>(name.size()));
    }
    // Passes the index on unchecked, so the name must be a registered one. Unlike record_of, this
    // also makes the font be read.
    const font_info& font(const std::string& name) { return font_record(&ctx, record_of(name)); }
};

// Adds one object per outcome: 20 reads as FONT_SIMPLE, 21 as FONT_TYPE0, and 22 is an array, so
// it can be registered but reads as FONT_OTHER.
pdf_builder with_fonts(pdf_builder b) {
    return b.object(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
        .object(21, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>")
        .object(22, "[ /not a dictionary ]");
}

TEST(FontsFontTable, FontEntryForms) {
    const std::string n63(63, 'N');
    const std::string n127(127, 'N');
    // A name or a zero after /Font lets the search go on to a later /Font, even one nested under
    // another key. A reference to a missing object ends it, which is why G1 is found in the third
    // row and not in the fourth.
    struct row {
        const char* name;
        std::string resources;
        std::vector<std::string> want;
    } rows[] = {
        {"inline", "<< /Font << /F1 20 0 R /F2 21 0 R >> >>", {"F1", "F2"}},
        {"by reference", "<< /ProcSet [/PDF /Text] /Font 9 0 R >>", {"Fa", "Fb"}},
        {"a name is passed over", "<< /Font /Helvetica /X << /Font << /G1 20 0 R >> >> >>", {"G1"}},
        {"reference to a missing object", "<< /Font 99 0 R /Z << /Font << /G1 20 0 R >> >> >>", {}},
        {"missing font skipped", "<< /Font << /F1 98 0 R /F2 20 0 R >> >>", {"F2"}},
        {"unreadable font keeps its slot", "<< /Font << /F3 22 0 R >> >>", {"F3"}},
        {"63-byte name", "<< /Font << /" + n63 + " 20 0 R >> >>", {n63}},
        {"127-byte name", "<< /Font << /" + n127 + " 20 0 R >> >>", {n127}},
        {"128-byte name passed over", "<< /Font << /" + n127 + "N 20 0 R /F1 21 0 R >> >>", {"F1"}},
        {"FontFile is not Font", "<< /FontFile 20 0 R >>", {}},
        {"zero is passed over", "<< /Font 0 /Font << /F1 20 0 R >> >>", {"F1"}},
    };
    for (const row& r : rows) {
        font_fixture fx(with_fonts(pdf_builder()
                                       .object(8, r.resources)
                                       .object(9, "<< /Fa 20 0 R /Fb 21 0 R >>")));
        table t(fx);
        t.load(8);
        EXPECT_EQ(t.names(), r.want) << r.name;
    }
}

// The first row of a name decides, whichever dictionary it came from; names
// of one object share its record, which is read when first asked for.
TEST(FontsFontTable, FirstRowDecidesAndRecordsAreReadWhenSelected) {
    // Objects 20 and 21 each have two names that count: F1 and F5 share 20, F2 and F4 share 21.
    // The F1 of object 9 names 21 but comes second, so it must lose.
    font_fixture fx(with_fonts(pdf_builder()
                                   .object(8, "<< /Font << /F1 20 0 R /F2 21 0 R /F3 22 0 R /F4 21 0 R >> >>")
                                   .object(9, "<< /Font << /F1 21 0 R /F5 20 0 R >> >>")));
    table t(fx);
    t.load(8);
    t.load(9);
    EXPECT_EQ(t.names(), (std::vector<std::string>{"F1", "F2", "F3", "F4", "F5"}));
    EXPECT_EQ(t.ctx.font_count, 0);  // a record is made when a name is looked up
    EXPECT_EQ(t.record_of("F4"), t.record_of("F2"));
    EXPECT_EQ(t.record_of("F5"), t.record_of("F1"));
    EXPECT_EQ(t.record_of("F6"), -1);
    // The lookups so far made record 0 for object 21 and record 1 for object 20; the unknown F6
    // made none. Object 22 therefore gets index 2.
    ASSERT_EQ(t.record_of("F3"), 2);
    ASSERT_EQ(t.ctx.font_count, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.ctx.font_slots[k].state, font_state::unread);
    // FONT_SIMPLE shows that F1 still means object 20; object 21 would give FONT_TYPE0.
    EXPECT_EQ(t.font("F1").kind, FONT_SIMPLE);
    EXPECT_EQ(t.font("F2").kind, FONT_TYPE0);
    EXPECT_EQ(t.font("F3").kind, FONT_OTHER);
    EXPECT_EQ(t.ctx.font_slots[t.record_of("F1")].state, font_state::owned);
}

// No count of fonts or names is too many: 300 fonts in one dictionary (past
// the 128 names a dictionary was once read to) and more from a second, each
// name its own font.
TEST(FontsFontTable, EveryNameOfEveryDictionaryIsTaken) {
    pdf_builder b;
    std::string big = "<< /Font <<";
    // Odd numbers are Type1 and even ones Type0, so a name tied to its neighbour's object shows up
    // as the wrong kind.
    for (int i = 0; i < 300; ++i) {
        b.object(100 + i, i % 2 ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
                                : "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>");
        big += " /F" + std::to_string(i) + " " + std::to_string(100 + i) + " 0 R";
    }
    font_fixture fx(b.object(8, big + " >> >>")
                        .object(9, "<< /Font << /F0 101 0 R /G 101 0 R >> >>"));
    table t(fx);
    t.load(8);
    t.load(9);
    ASSERT_EQ(t.names().size(), 301u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(t.font("F" + std::to_string(i)).kind, i % 2 ? FONT_SIMPLE : FONT_TYPE0) << i;
    EXPECT_EQ(t.font("G").kind, FONT_SIMPLE);
    EXPECT_EQ(t.font("F0").kind, FONT_TYPE0);
    // 301 names but 300 records: G shares object 101 with F1, and the second row of F0 adds
    // nothing.
    EXPECT_EQ(t.ctx.font_count, 300);
}

}  // namespace
}  // namespace lectern
