// Form XObjects end to end: found by name through the page's resources, run
// at the point of their Do, at most once a page and at most eight deep.
// Most pages here select no font, so every shown byte is copied out as it is
// and the text shows exactly which forms ran, in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lectern.h"
#include "page/visit_set.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_dir;

struct obj {
    int num;
    std::string dict;  // a stream's dictionary, or an object's whole body
    std::string data;  // stream data; empty with is_stream false for objects
    bool is_stream = true;
};

// One page (object 10, content 11) with the given page entries and objects.
std::string form_file(const std::string& name, const std::string& page_entries,
                      const std::string& content, const std::vector<obj>& objs) {
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R " + page_entries + " /Contents 11 0 R >>");
    b.stream(11, "", content);
    for (const obj& o : objs) {
        if (o.is_stream)
            b.stream(o.num, o.dict, o.data);
        else
            b.object(o.num, o.dict);
    }
    b.root(1);
    return b.write(temp_dir() / name);
}

std::string page_text(const std::string& path) {
    const char* t = lectern_extract_page(path.c_str(), 1);
    return t ? t : std::string("<null: ") + lectern_last_error() + ">";
}

const std::string kForm = "/Type /XObject /Subtype /Form /BBox [0 0 10 10]";

TEST(FormXObjects, WhichDoRunsWhat) {
    struct row {
        const char* what;
        std::string page_entries;
        std::string content;
        std::vector<obj> objs;
        std::string want;
    };
    const std::string xo = "/Resources << /XObject << /X1 20 0 R /X2 20 0 R /Self 21 0 R /Im 22 0 R "
                           "/NoSub 23 0 R /NoType 24 0 R /Esc 25 0 R /Miss 99 0 R >> >>";
    const std::vector<obj> objs = {
        {20, kForm, "(b) Tj"},
        {21, kForm, "(s) Tj /Self Do"},
        {22, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8", "(i) Tj"},
        {23, "/Type /XObject /BBox [0 0 1 1]", "(n) Tj"},
        {24, "/Subtype /Form /BBox [0 0 1 1]", "(t) Tj"},
        {25, kForm, "(e\\() Tj (f\\)) <66>"},
    };
    const std::vector<row> rows = {
        {"text goes in at the Do", xo, "(a) Tj /X1 Do (c) Tj", objs, "abc"},
        {"same name twice", xo, "/X1 Do /X1 Do (c) Tj", objs, "bc"},
        {"two names, one object", xo, "/X1 Do /X2 Do", objs, "b"},
        {"a form that paints itself", xo, "/Self Do (e) Tj", objs, "se"},
        {"an image shows nothing", xo, "/Im Do (e) Tj", objs, "e"},
        {"no Subtype, Type XObject", xo, "/NoSub Do", objs, "n"},
        {"no Type: read like a page", xo, "/NoType Do (e) Tj", objs, "e"},
        {"missing object", xo, "/Miss Do (e) Tj", objs, "e"},
        {"unknown name", xo, "/Nope Do (e) Tj", objs, "e"},
        {"Do without a name", xo, "Do (e) Tj", objs, "e"},
        // The form's strings, shown or left, do not replace the one its Do
        // stands between.
        {"an escaped string operand outlives a form", xo, "(a\\)) /Esc Do Tj", objs, "e(a)"},
        {"a hex string operand outlives a form", xo, "<63> /Esc Do Tj", objs, "e(c"},
        {"XObject dictionary by reference",
         "/Resources << /XObject 30 0 R >>", "/A Do", {{20, kForm, "(b) Tj"},
                                                        {30, "<< /A 20 0 R >>", "", false}}, "b"},
        {"XObject as a Type value first",
         "/Resources 31 0 R", "/A Do", {{20, kForm, "(b) Tj"},
                                        {31, "<< /Type /XObject /XObject << /A 20 0 R >> >>", "", false}},
         "b"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const row& r = rows[i];
        const std::string path = form_file("forms" + std::to_string(i) + ".pdf", r.page_entries,
                                           r.content, r.objs);
        EXPECT_EQ(page_text(path), r.want) << r.what;
    }
}

TEST(FormXObjects, NamesAcrossResourceDictionaries) {
    // The page's own XObjects first, then its parent's; every name of a
    // dictionary counts, however many come before it.
    std::string big;
    for (int k = 0; k < 129; ++k) big += "/B" + std::to_string(k) + " 21 0 R ";
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 /Resources << /XObject << /X 22 0 R /P 22 0 R >> >> >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << " + big +
                     "/X 20 0 R >> >> /Contents 11 0 R >>");
    b.stream(11, "", "/X Do /B128 Do /B127 Do /P Do /X Do");
    b.stream(20, kForm, "(own) Tj");
    b.stream(21, kForm, "(big) Tj");
    b.stream(22, kForm, "(parent) Tj");
    b.root(1);
    // /X is the page's own (the 130th pair) and wins over the parent's; each
    // form runs once.
    EXPECT_EQ(page_text(b.write(temp_dir() / "names-across.pdf")), "ownbigparent");
}

TEST(FormXObjects, ImageMarkHoldsForTheWholePage) {
    // One object painted first through a name that reads it as an image is
    // marked, so a later Do of the same object does nothing.
    const std::string path = form_file(
        "image-mark.pdf", "/Resources << /XObject << /Im 20 0 R /F 21 0 R >> >>",
        "/Im Do /F Do (e) Tj",
        {{20, "/Type /XObject /Subtype /Image /Width 1 /Height 1", "(i) Tj"}, {21, kForm, "(f) Tj"}});
    EXPECT_EQ(page_text(path), "fe");
}

TEST(FormXObjects, NestingStopsAtEightAndMarksTheNinth) {
    // Forms 20..28 each show a letter and paint the next one; the page then
    // paints the ninth on its own, which stays refused.
    std::vector<obj> objs;
    std::string names;
    for (int k = 0; k < 9; ++k) {
        const std::string next = k < 8 ? "/N" + std::to_string(k + 1) + " Do" : "";
        objs.push_back({20 + k, kForm, std::string("(") + char('a' + k) + ") Tj " + next});
        names += "/N" + std::to_string(k) + " " + std::to_string(20 + k) + " 0 R ";
    }
    const std::string path = form_file("nested.pdf", "/Resources << /XObject << " + names + ">> >>",
                                       "/N0 Do /N8 Do (z) Tj", objs);
    EXPECT_EQ(page_text(path), "abcdefghz");
}

TEST(FormXObjects, LongChainsStaySmall) {
    // 10,000 forms, each painting the next through its own resources: only
    // the first eight run, and the rest cost nothing.
    std::vector<obj> objs;
    const int n = 10000;
    for (int k = 0; k < n; ++k) {
        const int num = 100 + k;
        const std::string next = "/N" + std::to_string(num + 1);
        objs.push_back({num, kForm + " /Resources << /XObject << " + next + " " +
                                 std::to_string(num + 1) + " 0 R >> >>",
                        "(x) Tj " + next + " Do"});
    }
    const std::string path = form_file("chain.pdf", "/Resources << /XObject << /N100 100 0 R >> >>",
                                       "/N100 Do (e) Tj", objs);
    EXPECT_EQ(page_text(path), "xxxxxxxxe");
}

TEST(FormXObjects, EachPageRunsItsFormsAfresh) {
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R 12 0 R] /Count 2 /Resources << /XObject << /X 20 0 R >> >> >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R >>");
    b.stream(11, "", "/X Do /X Do");
    b.object(12, "<< /Type /Page /Parent 2 0 R /Contents 13 0 R >>");
    b.stream(13, "", "/X Do");
    b.stream(20, kForm, "(f) Tj");
    b.root(1);
    const std::string path = b.write(temp_dir() / "two-pages-forms.pdf");
    const char* all = lectern_extract_all(path.c_str());
    ASSERT_NE(all, nullptr) << lectern_last_error();
    EXPECT_EQ(std::string(all), "f\ff");
}

// Fonts whose Differences map code 0x41 ("A") to a glyph name make the
// selected font visible in the text: each font below shows "A" differently.
std::string font_obj(const char* glyph) {
    return std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << "
                       "/Type /Encoding /Differences [65 /") + glyph + "] >> >>";
}

TEST(FormXObjects, FormFontsAndTextState) {
    struct row {
        const char* what;
        std::string page_res;
        std::string content;
        std::vector<obj> objs;
        std::string want;
    };
    const std::vector<obj> fonts = {
        {40, font_obj("B"), "", false},  // page's F1
        {41, font_obj("C"), "", false},  // form's F1
        {42, font_obj("D"), "", false},  // form's F2
    };
    auto with = [&](std::vector<obj> extra) {
        std::vector<obj> all = fonts;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    const std::vector<row> rows = {
        {"form resources by reference give the form's fonts",
         "/Resources << /XObject << /X 20 0 R >> >>", "/X Do",
         with({{20, kForm + " /Resources 30 0 R", "BT /F2 12 Tf (A) Tj ET"},
               {30, "<< /Font << /F2 42 0 R >> >>", "", false}}),
         "D"},
        {"the page's F1 shadows the form's F1",
         "/Resources << /Font << /F1 40 0 R >> /XObject << /X 20 0 R >> >>", "/X Do",
         with({{20, kForm + " /Resources << /Font << /F1 41 0 R >> >>", "BT /F1 12 Tf (A) Tj ET"}}),
         "B"},
        {"the font a form selects stays selected after its Do",
         "/Resources << /XObject << /X 20 0 R >> >>", "BT (A) Tj /X Do (A) Tj ET",
         with({{20, kForm + " /Resources << /Font << /F2 42 0 R >> >>", "/F2 12 Tf"}}),
         "AD"},
        {"a shared Font dictionary of missing fonts hides no other",
         "/Resources << /XObject << /X 20 0 R /Y 21 0 R /Z 22 0 R >> >>", "/X Do /Y Do /Z Do",
         with({{20, kForm + " /Resources 30 0 R", "(a) Tj"},
               {21, kForm + " /Resources 31 0 R", "(a) Tj"},
               {22, kForm + " /Resources << /Font 32 0 R >>", "BT /F1 12 Tf (A) Tj ET"},
               {30, "<< /Font 33 0 R >>", "", false},
               {31, "<< /Font 33 0 R >>", "", false},
               {32, "<< /F9 98 0 R /F1 42 0 R >>", "", false},
               {33, "<< /F1 97 0 R /F2 98 0 R >>", "", false}}),
         "aaD"},
        {"a form's fonts stay for later content of the page",
         "/Resources << /XObject << /X 20 0 R >> >>", "/X Do BT /F2 12 Tf (A) Tj ET",
         with({{20, kForm + " /Resources << /Font << /F2 42 0 R >> >>", ""}}),
         "D"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const row& r = rows[i];
        const std::string path =
            form_file("form-fonts" + std::to_string(i) + ".pdf", r.page_res, r.content, r.objs);
        EXPECT_EQ(page_text(path), r.want) << r.what;
    }
}

TEST(VisitSet, MarksSurviveGrowth) {
    lectern::visit_set s;
    ASSERT_TRUE(lectern::visit_set_init(&s));
    // Spread and clustered numbers, through several doublings.
    std::vector<std::int64_t> nums;
    for (std::int64_t k = 1; k <= 3000; ++k) nums.push_back(k * 2797 % 8388607 + 1);
    for (std::int64_t k = 1; k <= 3000; ++k) nums.push_back(k);
    int fresh = 0;
    for (std::int64_t n : nums) fresh += lectern::visit_set_mark(&s, n) == 1;
    for (std::int64_t n : nums) {
        EXPECT_EQ(lectern::visit_set_has(&s, n), 1) << n;
        EXPECT_EQ(lectern::visit_set_mark(&s, n), 0) << n;
    }
    EXPECT_EQ(fresh, s.count);
    EXPECT_EQ(lectern::visit_set_has(&s, 8388607), 0);
    EXPECT_EQ(lectern::visit_set_mark(&s, 0), -1);
    EXPECT_EQ(lectern::visit_set_mark(&s, -5), -1);
    lectern::visit_set_free(&s);
    EXPECT_EQ(lectern::visit_set_has(&s, 1), 0);
    EXPECT_EQ(lectern::visit_set_mark(&s, 1), -1);
}

}  // namespace
