// Fonts shared across the pages of one call: the text with the cache is the
// text without it, page by page and for the whole document, and the cache
// keeps each font object once and within its budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "api/extract.h"
#include "loaded_doc.h"
#include "lectern.h"
#include "page/accel/font_cache.h"
#include "page/extract.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_dir;

struct heap_text {
    char* p = nullptr;
    ~heap_text() { std::free(p); }
    std::string str() const { return p ? std::string(p) : std::string("<null>"); }
};

struct cache_figures {
    std::int32_t fonts = 0;
    std::int32_t dicts = 0;  // resource dictionaries whose Font or XObject rows are kept
    std::int32_t xobject_dicts = 0;  // of which XObject rows
    std::int64_t table_bytes = 0;
};

// Every page with a cache shared by all pages against the same page without
// one, twice over (the second pass finds every font cached), and the
// whole-document text against the pages joined without a cache.
cache_figures expect_same_text(const std::string& path) {
    cache_figures fig;
    lectern::loaded_doc d;
    if (d.load(path.c_str()) != 0 || !d.doc.has_pages) {
        ADD_FAILURE() << path << " does not load";
        return fig;
    }
    const std::int32_t n = d.doc.pages.count;
    std::string joined;
    lectern::scoped_font_cache fonts(d.doc);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t i = 0; i < n; ++i) {
            heap_text plain{lectern::extract_page(d.doc, i, nullptr)};
            heap_text cached{lectern::extract_page(d.doc, i, &fonts.cache)};
            EXPECT_EQ(cached.str(), plain.str()) << path << " page " << i + 1 << " pass " << pass;
            if (pass == 0) {
                joined += plain.str();
                if (i + 1 < n && !joined.empty()) joined += '\f';
            }
        }
    }
    fig.fonts = fonts.cache.count;
    fig.dicts = fonts.cache.dict_count;
    for (std::int32_t i = 0; i < fonts.cache.dict_count; ++i)
        fig.xobject_dicts += fonts.cache.dicts[i].kind == lectern::pair_kind::xobject;
    fig.table_bytes = fonts.cache.table_bytes;
    heap_text all{lectern::extract_all_pages(path.c_str())};
    EXPECT_EQ(all.str(), joined) << path << " whole document";
    // Calls of the C interface on the same file start from the fonts the
    // thread kept from the calls before; last page first, so that the fonts
    // of later pages serve earlier ones.
    lectern_cleanup();
    for (std::int32_t i = n; i >= 1; --i) {
        heap_text plain{lectern::extract_page(d.doc, i - 1, nullptr)};
        const char* kept = lectern_extract_page(path.c_str(), i);
        EXPECT_EQ(kept ? std::string(kept) : "<null>", plain.str()) << path << " kept fonts, page " << i;
    }
    lectern_cleanup();
    return fig;
}

// One-byte font whose code A reads as the glyph given (Differences), with
// its own widths.
std::string simple_font(const std::string& glyph) {
    return "<< /Type /Font /Subtype /Type1 /BaseFont /Custom /FirstChar 65 /LastChar 66 "
           "/Widths [600 250] /Encoding << /Differences [65 /" + glyph + "] >> >>";
}

// A ToUnicode CMap mapping two-byte codes 1.. to the letters of text.
std::string tounicode_cmap(const std::string& text) {
    std::string m = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    m += std::to_string(text.size()) + " beginbfchar\n";
    char line[64];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::snprintf(line, sizeof line, "<%04X> <%04X>\n", static_cast<unsigned>(i + 1),
                      static_cast<unsigned>(static_cast<unsigned char>(text[i])));
        m += line;
    }
    return m + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// A Type0 font (object num) with its descendant (num + 1) and a compressed
// ToUnicode map (num + 2) of the given letters.
void type0_font(pdf_builder& b, int num, const std::string& letters) {
    b.object(num, "<< /Type /Font /Subtype /Type0 /BaseFont /Sans /Encoding /Identity-H "
                  "/DescendantFonts [" + std::to_string(num + 1) + " 0 R] /ToUnicode " +
                      std::to_string(num + 2) + " 0 R >>");
    b.object(num + 1, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sans /DW 700 "
                      "/W [1 [300 900 500]] >>");
    b.flate_stream(num + 2, "", tounicode_cmap(letters));
}

struct page_def {
    std::string dict;     // extra entries of the page dictionary
    std::string content;  // the page's content stream
};

// Catalog 1, Pages 2 (with the given extra entries) and pages from object
// 10000 on, each followed by its content.
void add_pages(pdf_builder& b, const std::vector<page_def>& pages, const std::string& root_extra) {
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(10000 + 2 * i) + " 0 R ";
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " " + root_extra + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int num = static_cast<int>(10000 + 2 * i);
        b.object(num, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(num + 1) + " 0 R " + pages[i].dict + " >>");
        b.stream(num + 1, "", pages[i].content);
    }
    b.root(1);
}

// The text shown in font name at a new line: one-byte codes as given.
std::string show(const std::string& font, const std::string& codes, int y) {
    return "BT /" + font + " 12 Tf 72 " + std::to_string(y) + " Td (" + codes + ") Tj ET\n";
}
std::string show_hex(const std::string& font, const std::string& hex, int y) {
    return "BT /" + font + " 12 Tf 72 " + std::to_string(y) + " Td <" + hex + "> Tj ET\n";
}

std::string font_entry(const std::string& name, int num) {
    return "/" + name + " " + std::to_string(num) + " 0 R ";
}

TEST(FontCache, SameTextOnEveryFixture) {
    const auto dir = std::filesystem::path(LECTERN_SOURCE_DIR) / "tests" / "fixtures";
    int checked = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".pdf") continue;
        lectern::loaded_doc probe;
        // Encrypted fixtures are refused by the loader; they have no text.
        if (probe.load(f.path().c_str()) != 0 || !probe.doc.has_pages) continue;
        probe.release();
        const cache_figures fig = expect_same_text(f.path().string());
        EXPECT_GT(fig.fonts, 0) << f.path();
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST(FontCache, SameTextOnGeneratedDocuments) {
    struct row {
        const char* what;
        std::string path;
        std::int32_t fonts;  // font objects the cache ends with
    };
    std::vector<row> rows;

    {  // One Resources object shared by every page.
        pdf_builder b;
        b.object(3, "<< /Font << /F1 10 0 R /F2 20 0 R >> >>");
        b.object(10, simple_font("eacute"));
        type0_font(b, 20, "Hello");
        std::vector<page_def> pages;
        for (int i = 0; i < 6; ++i)
            pages.push_back({"/Resources 3 0 R",
                             show("F1", std::string(static_cast<std::size_t>(i + 1), 'A') + "B", 700) +
                                 show_hex("F2", i % 2 ? "0001000200030003" : "00050004", 680)});
        add_pages(b, pages, "");
        rows.push_back({"shared fonts", b.write(temp_dir() / "cache-shared.pdf"), 2});
    }
    {  // The same name standing for other objects on other pages, and one
       // object under two names.
        pdf_builder b;
        b.object(10, simple_font("a"));
        b.object(11, simple_font("b"));
        b.object(12, simple_font("c"));
        type0_font(b, 20, "xyz");
        const std::string text = show("F1", "AB", 700) + show("F2", "A", 680) +
                                 show_hex("F3", "000100020003", 660);
        add_pages(b,
                  {{"/Resources << /Font << " + font_entry("F1", 10) + font_entry("F2", 11) +
                        font_entry("F3", 20) + ">> >>", text},
                   {"/Resources << /Font << " + font_entry("F1", 11) + font_entry("F2", 10) +
                        font_entry("F3", 10) + ">> >>", text},
                   {"/Resources << /Font << " + font_entry("F1", 12) + font_entry("F2", 12) +
                        font_entry("F3", 20) + ">> >>", text},
                   {"/Resources << /Font << " + font_entry("F3", 11) + ">> >>", text}},
                  "");
        rows.push_back({"distinct fonts under shared names", b.write(temp_dir() / "cache-names.pdf"), 4});
    }
    {  // Fonts inherited from the page tree, nearest first: pages 1 and 2
       // hang below node 3, which hangs below the root node 2.
        pdf_builder b;
        b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.object(2, "<< /Type /Pages /Kids [3 0 R 10004 0 R 10006 0 R] /Count 4 /Resources << /Font << " +
                        font_entry("F1", 10) + font_entry("F2", 20) + ">> >> >>");
        b.object(3, "<< /Type /Pages /Parent 2 0 R /Kids [10000 0 R 10002 0 R] /Count 2 "
                    "/Resources << /Font << " + font_entry("F1", 11) + ">> >> >>");
        b.object(10, simple_font("a"));
        b.object(11, simple_font("b"));
        b.object(12, simple_font("c"));
        type0_font(b, 20, "inherit");
        const std::string own = "/Resources << /Font << " + font_entry("F1", 12) + ">> >>";
        const struct { int num, parent; std::string dict; } pages[] = {
            {10000, 3, ""}, {10002, 3, own}, {10004, 2, ""},
            {10006, 2, "/Resources << /Font << " + font_entry("F2", 12) + ">> >>"}};
        for (const auto& p : pages) {
            b.object(p.num, "<< /Type /Page /Parent " + std::to_string(p.parent) + " 0 R /Contents " +
                                std::to_string(p.num + 1) + " 0 R " + p.dict + " >>");
            b.stream(p.num + 1, "", show("F1", "AB", 700) + show_hex("F2", "00010002000300040005", 680));
        }
        b.root(1);
        rows.push_back({"fonts inherited from Pages nodes", b.write(temp_dir() / "cache-tree.pdf"), 4});
    }
    {  // Fonts met inside forms, shared with the pages and between forms.
        pdf_builder b;
        const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 500 500]";
        b.stream(30, form + " /Resources << /Font << " + font_entry("F1", 11) + font_entry("F9", 20) + ">> >>",
                 show("F1", "AB", 600) + show_hex("F9", "000300020001", 580));
        b.stream(31, form + " /Resources << /Font << " + font_entry("F1", 10) + ">> /XObject << /In 30 0 R >> >>",
                 show("F1", "A", 560) + "/In Do\n");
        b.object(10, simple_font("a"));
        b.object(11, simple_font("b"));
        type0_font(b, 20, "frm");
        const std::string xo = "/XObject << /X 30 0 R /Y 31 0 R >> ";
        add_pages(b,
                  {{"/Resources << /Font << " + font_entry("F1", 10) + ">> " + xo + ">>",
                    show("F1", "A", 700) + "/X Do\n" + show("F9", "A", 500)},
                   {"/Resources << " + xo + ">>", "/Y Do\n/X Do\n"},
                   {"/Resources << /Font << " + font_entry("F9", 11) + ">> " + xo + ">>",
                    "/X Do\n" + show("F9", "AB", 500)}},
                  "");
        rows.push_back({"fonts inside forms", b.write(temp_dir() / "cache-forms.pdf"), 3});
    }
    {  // 40 fonts, past the 32 a page once held, and one inherited after
       // them: only the seven shown are read.
        pdf_builder b;
        std::string table;
        for (int k = 1; k <= 40; ++k) {
            b.object(100 + k, simple_font(k % 2 ? "a" : "b"));
            table += font_entry("F" + std::to_string(k), 100 + k);
        }
        b.object(99, simple_font("z"));
        std::string text;
        for (int k : {1, 2, 31, 32, 33, 40, 41}) text += show("F" + std::to_string(k), "AB", 700 - k);
        add_pages(b, {{"/Resources << /Font << " + table + ">> >>", text},
                      {"/Resources << /Font << " + table + ">> >>", text},
                      {"", text}},
                  "/Resources << /Font << " + font_entry("F41", 99) + ">> >>");
        rows.push_back({"many fonts on a page", b.write(temp_dir() / "cache-full.pdf"), 7});
    }

    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const cache_figures fig = expect_same_text(r.path);
        EXPECT_EQ(fig.fonts, r.fonts);
    }
}

// XObject rows kept for the call: forms found through shared, inherited,
// inline and referenced XObject dictionaries give the text each page gives
// alone, and each dictionary's rows are kept once.
TEST(FontCache, SameTextThroughSharedXObjectRows) {
    pdf_builder b;
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 500 500]";
    b.object(10, simple_font("a"));
    b.object(11, simple_font("b"));
    b.object(12, simple_font("c"));
    // 30 and 32 show text; 31 paints 30 through its own inline XObject
    // dictionary, and 33 paints 31 through a referenced one (forms in forms).
    b.stream(30, form + " /Resources << /Font << " + font_entry("F1", 11) + ">> >>",
             show("F1", "AB", 600));
    b.stream(31, form + " /Resources << /XObject << /In 30 0 R >> >>", show("F1", "A", 560) + "/In Do\n");
    b.stream(32, form, show("F1", "BA", 540));
    b.object(40, "<< /Nest 31 0 R >>");
    b.stream(33, form + " /Resources << /Font << " + font_entry("F1", 12) + ">> /XObject 40 0 R >>",
             "/Nest Do\n" + show("F1", "BB", 520));
    // Inherited from the root: a dictionary by reference, whose first row
    // for X wins over the second; 130 rows, past the 128 once read.
    std::string shared = "<< /X 30 0 R /Y 31 0 R /X 32 0 R ";
    for (int k = 0; k < 126; ++k) shared += "/Pad" + std::to_string(k) + " 32 0 R ";
    shared += "/Late 30 0 R >>";
    b.object(41, shared);
    // One Resources object shared by two pages: a /Type /XObject value
    // stands before the XObject entry.
    b.object(42, "<< /Type /XObject /Font << " + font_entry("F1", 10) + ">> /XObject << /X 32 0 R /N 33 0 R >> >>");
    const std::string all_names = "/X Do\n/Y Do\n/N Do\n/Late Do\n/Pad0 Do\n/Missing Do\n";
    std::vector<page_def> pages = {
        {"", all_names},
        {"", "/Y Do\n/X Do\n"},
        {"/Resources 42 0 R", all_names},
        {"/Resources 42 0 R", "/N Do\n/X Do\n"},
        {"/Resources << /Font << " + font_entry("F1", 10) + ">> /XObject << /X 31 0 R /N 33 0 R >> >>", all_names},
        {"/Resources << /XObject << /Y 30 0 R >> >>", "/Y Do\n/Missing Do\n"},
        {"", "/Late Do\n/Missing Do\n"},
    };
    add_pages(b, pages, "/Resources << /Font << " + font_entry("F1", 10) + ">> /XObject 41 0 R >>");
    const cache_figures fig = expect_same_text(b.write(temp_dir() / "cache-xobjects.pdf"));
    // The root's Resources, 42, two pages' own, and those of forms 30 (no
    // rows), 31 and 33.
    EXPECT_EQ(fig.xobject_dicts, 7);
}

// Beyond the budget fonts are parsed per page, with the same text: 300
// fonts whose shared ToUnicode map reaches code FFFF hold 256 KiB each,
// more than the cache takes.
TEST(FontCache, BudgetOfTableBytes) {
    pdf_builder b;
    b.flate_stream(5, "", "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                          "1 beginbfchar <FFFF> <0042> endbfchar\n");
    constexpr int kFonts = 300;
    const char* glyphs[] = {"a", "b", "c", "d", "e"};
    for (int k = 0; k < kFonts; ++k)
        b.object(100 + k, "<< /Type /Font /Subtype /Type1 /BaseFont /Custom /ToUnicode 5 0 R "
                          "/FirstChar 65 /Widths [500] /Encoding << /Differences [65 /" +
                              std::string(glyphs[k % 5]) + "] >> >>");
    std::vector<page_def> pages;
    // Ten pages of 30 fonts each, then the same fonts again from the last.
    for (int p = 0; p < 20; ++p) {
        const int first = p < 10 ? 30 * p : 30 * (19 - p);
        std::string table, text;
        for (int k = first; k < first + 30; ++k) {
            table += font_entry("F" + std::to_string(k), 100 + k);
            text += show("F" + std::to_string(k), "AA", 700 - (k - first) * 14);
        }
        pages.push_back({"/Resources << /Font << " + table + ">> >>", text});
    }
    add_pages(b, pages, "");
    const cache_figures fig = expect_same_text(b.write(temp_dir() / "cache-bytes.pdf"));
    EXPECT_LE(fig.table_bytes, lectern::kFontCacheMaxBytes);
    EXPECT_GT(fig.fonts, 200);
    EXPECT_LT(fig.fonts, kFonts);
}

TEST(FontCache, BudgetOfFonts) {
    constexpr int kFonts = lectern::kFontCacheMaxFonts + 100;
    pdf_builder b;
    const char* glyphs[] = {"a", "b", "c"};
    for (int k = 0; k < kFonts; ++k)
        b.object(100 + k, simple_font(glyphs[k % 3]));
    std::vector<page_def> pages;
    for (int first = 0; first < kFonts; first += 32) {
        std::string table, text;
        for (int k = first; k < first + 32 && k < kFonts; ++k) {
            table += font_entry("F" + std::to_string(k), 100 + k);
            text += show("F" + std::to_string(k), "AB", 700 - (k - first) * 14);
        }
        pages.push_back({"/Resources << /Font << " + table + ">> >>", text});
    }
    // Two more pages: the first fonts again, cached, and the last, which
    // came after the cache was full.
    const page_def first = pages.front(), last = pages.back();
    pages.push_back(first);
    pages.push_back(last);
    add_pages(b, pages, "");
    const cache_figures fig = expect_same_text(b.write(temp_dir() / "cache-count.pdf"));
    EXPECT_EQ(fig.fonts, lectern::kFontCacheMaxFonts);
}

// More resource dictionaries than the cache keeps rows for: each page's
// own, naming fonts in turn; later pages read theirs as before.
TEST(FontCache, BudgetOfResourceDictionaries) {
    constexpr int kPages = lectern::kFontCacheMaxDicts + 50;
    pdf_builder b;
    b.object(100, simple_font("a"));
    b.object(101, simple_font("b"));
    std::vector<page_def> pages;
    for (int p = 0; p < kPages; ++p)
        pages.push_back({"/Resources << /Font << " + font_entry("F1", 100 + p % 2) + ">> >>",
                         show("F1", p % 3 ? "AB" : "BA", 700)});
    add_pages(b, pages, "");
    const cache_figures fig = expect_same_text(b.write(temp_dir() / "cache-dicts.pdf"));
    EXPECT_EQ(fig.dicts, lectern::kFontCacheMaxDicts);
    EXPECT_EQ(fig.fonts, 2);
}

// A cache is tied to the document it was made for: another document's
// fonts are parsed and owned by the page.
TEST(FontCache, CacheOfAnotherDocumentIsNotUsed) {
    pdf_builder a, b;
    a.object(10, simple_font("a"));
    add_pages(a, {{"/Resources << /Font << /F1 10 0 R >> >>", show("F1", "AB", 700)}}, "");
    b.object(10, simple_font("b"));
    add_pages(b, {{"/Resources << /Font << /F1 10 0 R >> >>", show("F1", "AB", 700)}}, "");
    lectern::loaded_doc da, db;
    ASSERT_EQ(da.load(a.write(temp_dir() / "cache-a.pdf").c_str()), 0);
    ASSERT_EQ(db.load(b.write(temp_dir() / "cache-b.pdf").c_str()), 0);
    lectern::scoped_font_cache fonts(da.doc);
    heap_text ta{lectern::extract_page(da.doc, 0, &fonts.cache)};
    heap_text tb{lectern::extract_page(db.doc, 0, &fonts.cache)};
    heap_text tb_plain{lectern::extract_page(db.doc, 0, nullptr)};
    EXPECT_EQ(tb.str(), tb_plain.str());
    EXPECT_NE(ta.str(), tb.str());
    EXPECT_EQ(fonts.cache.count, 1);
}

// The search shares the cache too: a term found only through a shared
// Type0 font's ToUnicode map, on the pages that show it.
TEST(FontCache, SearchThroughSharedFonts) {
    pdf_builder b;
    b.object(3, "<< /Font << /F2 20 0 R >> >>");
    type0_font(b, 20, "cache");
    add_pages(b, {{"/Resources 3 0 R", show_hex("F2", "0001000200030004", 700)},
                  {"/Resources 3 0 R", show_hex("F2", "00030004", 700)},
                  {"/Resources 3 0 R", show_hex("F2", "000100020003000400040005", 700)}},
              "");
    const std::string path = b.write(temp_dir() / "cache-search.pdf");
    EXPECT_STREQ(lectern_search(path.c_str(), "CACH"), "{\"found\":true,\"pages\":[1,3],\"count\":2}");
}

}  // namespace
