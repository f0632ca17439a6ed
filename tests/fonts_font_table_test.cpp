// load_fonts_from: the page's font table from a resource dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixture.h"
#include "page/font_table.h"
#include "page/page_ctx.h"

namespace lectern {
namespace {

using test::font_fixture;
using test::pdf_builder;

struct table {
    font_fixture& fx;
    page_ctx ctx;

    explicit table(font_fixture& f) : fx(f) {
        ctx.data = fx.data();
        ctx.len = fx.len();
        ctx.objs = &fx.objs();
    }
    ~table() {
        for (int i = 0; i < ctx.font_count; ++i) font_release(&ctx.fonts[i]);
    }
    // Loads from the dictionary of object num.
    void load(std::int64_t num) {
        const obj_entry* e = fx.entry(num);
        ASSERT_NE(e, nullptr);
        load_fonts_from(&ctx, fx.data(), e->endobj_pos, e->dict_pos);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < ctx.font_count; ++i) out.emplace_back(ctx.font_names[i]);
        return out;
    }
};

pdf_builder with_fonts(pdf_builder b) {
    return b.object(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
        .object(21, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>")
        .object(22, "[ /not a dictionary ]");
}

TEST(FontsFontTable, FontEntryForms) {
    const std::string n63(63, 'N');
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

TEST(FontsFontTable, KindsAndOrder) {
    font_fixture fx(with_fonts(pdf_builder()
                                   .object(8, "<< /Font << /F1 20 0 R /F2 21 0 R /F3 22 0 R >> >>")
                                   .object(9, "<< /Font << /F1 21 0 R >> >>")));
    table t(fx);
    t.load(8);
    t.load(9);
    ASSERT_EQ(t.ctx.font_count, 4);
    EXPECT_EQ(t.names(), (std::vector<std::string>{"F1", "F2", "F3", "F1"}));
    EXPECT_EQ(t.ctx.fonts[0].kind, FONT_SIMPLE);
    EXPECT_EQ(t.ctx.fonts[1].kind, FONT_TYPE0);
    EXPECT_EQ(t.ctx.fonts[2].kind, FONT_OTHER);
    EXPECT_EQ(t.ctx.fonts[3].kind, FONT_TYPE0);  // same name again: a record of its own
}

TEST(FontsFontTable, FullTableTakesNoMore) {
    std::string dict = "<< /Font <<";
    for (int i = 0; i < 40; ++i) dict += " /F" + std::to_string(i) + " 20 0 R";
    dict += " >> >>";
    font_fixture fx(with_fonts(pdf_builder().object(8, dict).object(9, "<< /Font << /G 20 0 R >> >>")));
    table t(fx);
    t.load(8);
    EXPECT_EQ(t.ctx.font_count, kMaxFonts);
    EXPECT_STREQ(t.ctx.font_names[31], "F31");
    t.load(9);
    EXPECT_EQ(t.ctx.font_count, kMaxFonts);

    for (int i = 0; i < t.ctx.font_count; ++i) font_release(&t.ctx.fonts[i]);
    for (int i = 0; i < t.ctx.font_count; ++i) {
        EXPECT_EQ(t.ctx.fonts[i].kind, FONT_OTHER);
        EXPECT_EQ(t.ctx.fonts[i].widths, nullptr);
        EXPECT_EQ(t.ctx.fonts[i].default_width, 1000);
    }
    t.ctx.font_count = 0;
}

}  // namespace
}  // namespace lectern
