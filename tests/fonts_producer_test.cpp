// Fonts of files from real producers, loaded through the document loader and
// the page's font table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "font_fixture.h"
#include "lectern.h"
#include "load/load.h"
#include "page/extract.h"
#include "page/font_table.h"

namespace lectern {
namespace {

using test::code_text;

std::string fixture_path(const char* name) {
    return std::string(LECTERN_SOURCE_DIR) + "/tests/fixtures/" + name;
}

std::string text_of(const font_info& f, const std::string& codes) {
    std::string out;
    for (unsigned char c : codes) out += code_text(f, c);
    return out;
}

// Ghostscript's pdfwrite embeds a URW Type1 subset whose encoding names the
// ligatures in Differences [174 /fi /fl] and gives no ToUnicode map; the
// page shows (\256lled \257ow) and (caf\351). pdftotext reads "filled flow"
// and "café".
// The fonts of the first page of a fixture, loaded the way the page driver
// loads them from the page's own resources.
struct first_page_fonts {
    document doc;
    page_ctx ctx;
    bool ok = false;

    explicit first_page_fonts(const char* name) {
        if (doc_load(fixture_path(name).c_str(), &doc) != 0 || doc.pages.count < 1) return;
        if (!page_ctx_setup(&ctx, doc)) return;
        const obj_entry* page = find_obj(doc.objs, doc.pages.items[0].num);
        dict_span s;
        if (!page || !dict_span_of(doc.data, doc.len, *page, &s)) return;
        load_fonts_from(&ctx, s);
        ok = true;
    }
    ~first_page_fonts() {
        page_ctx_release(&ctx);
        doc_free(&doc);
    }
    // The record the name selects, read now.
    const font_info& font(const char* name) {
        const std::int32_t k = font_for_name(&ctx, reinterpret_cast<const std::uint8_t*>(name),
                                             static_cast<std::int32_t>(std::strlen(name)));
        static const font_info none;
        return k < 0 ? none : font_record(&ctx, k);
    }
};

TEST(FontsProducer, GhostscriptLigaturesThroughDifferences) {
    first_page_fonts p("fonts_gs_ligatures.pdf");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.ctx.font_names.tables.count, 1);
    ASSERT_EQ(p.ctx.font_names.tables.items[0]->count, 1);
    const font_info& f = p.font("R7");
    EXPECT_EQ(f.kind, FONT_SIMPLE);
    EXPECT_EQ(f.winansi, 0);  // WinAnsiEncoding stands in the encoding object
    EXPECT_EQ(text_of(f, "\xAElled \xAFow"), "filled flow");
    EXPECT_EQ(text_of(f, "caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(code_width(f, ' '), 250);
    EXPECT_EQ(code_width(f, 'a'), 444);
    EXPECT_EQ(code_width(f, 'l'), 278);
    EXPECT_EQ(code_width(f, 0x41), 0);  // not in the subset
}

// The same page through the entry point: the ligature codes read as their
// letters, not as U+00AE and U+00AF.
TEST(FontsProducer, GhostscriptLigaturesInThePageText) {
    const char* text = lectern_extract_all(fixture_path("fonts_gs_ligatures.pdf").c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "filled flow\ncaf\xC3\xA9");
}

// reportlab writes Helvetica unembedded with WinAnsiEncoding, and a DejaVu
// TrueType subset with codes of its own and a Flate-compressed ToUnicode map.
// The shown strings (from qpdf --qdf): <436166e920936f6b942080> in F1 and
// <4772808165208271756f74656483208420856e652086208788> in F2+0; pdftotext
// reads "Café “ok” €" and "Größe “quoted” — ﬁne € Ωμ".
TEST(FontsProducer, ReportlabStandardAndTrueTypeFonts) {
    first_page_fonts p("fonts_reportlab.pdf");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.ctx.font_names.tables.count, 1);
    ASSERT_EQ(p.ctx.font_names.tables.items[0]->count, 2);
    const font_info& helv = p.font("F1");
    EXPECT_EQ(helv.kind, FONT_SIMPLE);
    EXPECT_EQ(helv.winansi, 1);
    EXPECT_EQ(text_of(helv, "Caf\xE9 \x93ok\x94 \x80"),
              "Caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D \xE2\x82\xAC");
    EXPECT_EQ(code_width(helv, 'C'), 722);
    EXPECT_EQ(code_width(helv, 0x80), 556);

    const font_info& tt = p.font("F2+0");
    EXPECT_EQ(tt.kind, FONT_OTHER);
    EXPECT_EQ(code_width(tt, 'G'), 500);
    EXPECT_EQ(text_of(tt, "\x47\x72\x80\x81\x65\x20\x82\x71\x75\x6f\x74\x65\x64\x83\x20"
                          "\x84\x20\x85\x6e\x65\x20\x86\x20\x87\x88"),
              "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 "
              "\xEF\xAC\x81ne \xE2\x82\xAC \xCE\xA9\xCE\xBC");
}

}  // namespace
}  // namespace lectern
