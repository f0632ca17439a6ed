// No count of fonts, XObject names or resource dictionaries on a page is too
// many: pages past the sizes the page once held (32 fonts, 128 names of a
// dictionary, 16 resource dictionaries, the font cache's budgets) give every
// word, each on its own line, as the generator wrote them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lectern.h"
#include "page/accel/font_cache.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::temp_dir;

const std::string kForm = "/Type /XObject /Subtype /Form /BBox [0 0 600 800]";
const std::string kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string word(int k) { return "w" + std::to_string(k); }

// Word k in font name, on a line of its own.
std::string show_word(const std::string& font, int k) {
    return "BT /" + font + " 10 Tf 72 " + std::to_string(790 - 12 * (k % 60)) + " Td (" + word(k) +
           ") Tj ET\n";
}

// What the generator wrote: n words, one a line.
std::string lines(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += (k ? "\n" : "") + word(k);
    return s;
}

// Catalog 1, Pages 2 and one page (10, content 11) with the given entries.
std::string one_page(pdf_builder& b, const std::string& name, const std::string& page_entries,
                     const std::string& content) {
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R " + page_entries + " /Contents 11 0 R >>");
    b.stream(11, "", content);
    b.root(1);
    return b.write(temp_dir() / name);
}

std::string all_text(const std::string& path) {
    const char* t = lectern_extract_all(path.c_str());
    return t ? std::string(t) : std::string("<null>");
}

// Each word shown in a font of its own (object 100 + k), all named by the
// page: past 32 fonts, past 128 names, and past the 4096 fonts the cache
// keeps (those after it are read for the page and not kept).
TEST(PageResources, EveryFontOfThePage) {
    for (const int n : {40, 130, lectern::kFontCacheMaxFonts + 20}) {
        SCOPED_TRACE(n);
        pdf_builder b;
        std::string fonts, content;
        for (int k = 0; k < n; ++k) {
            b.object(100 + k, kHelvetica);
            fonts += "/F" + std::to_string(k) + " " + std::to_string(100 + k) + " 0 R ";
            content += show_word("F" + std::to_string(k), k);
        }
        const std::string path = one_page(b, "fonts-" + std::to_string(n) + ".pdf",
                                          "/Resources << /Font << " + fonts + ">> >>", content);
        EXPECT_EQ(all_text(path), lines(n));
    }
}

// 130 forms named by one XObject dictionary, each showing its word.
TEST(PageResources, EveryNameOfAnXObjectDictionary) {
    pdf_builder b;
    b.object(5, kHelvetica);
    std::string names, content;
    for (int k = 0; k < 130; ++k) {
        b.stream(100 + k, kForm, show_word("F1", k));
        names += "/X" + std::to_string(k) + " " + std::to_string(100 + k) + " 0 R ";
        content += "/X" + std::to_string(k) + " Do\n";
    }
    const std::string path = one_page(b, "forms-130.pdf",
                                      "/Resources << /Font << /F1 5 0 R >> /XObject << " + names +
                                          ">> >>",
                                      content);
    EXPECT_EQ(all_text(path), lines(130));
}

// 40 forms, each with resources of its own naming a font only it uses:
// past the 16 resource dictionaries a page once held.
TEST(PageResources, EveryResourceDictionaryOfTheForms) {
    constexpr int kForms = 40;
    pdf_builder b;
    std::string names, content;
    for (int k = 0; k < kForms; ++k) {
        const int num = 100 + 2 * k;
        b.object(num + 1, kHelvetica);
        const std::string font = "G" + std::to_string(k);
        b.stream(num, kForm + " /Resources << /Font << /" + font + " " + std::to_string(num + 1) +
                          " 0 R >> >>",
                 show_word(font, k));
        names += "/X" + std::to_string(k) + " " + std::to_string(num) + " 0 R ";
        content += "/X" + std::to_string(k) + " Do\n";
    }
    const std::string path =
        one_page(b, "forms-own-resources.pdf", "/Resources << /XObject << " + names + ">> >>", content);
    EXPECT_EQ(all_text(path), lines(kForms));
}

// 200 forms sharing one Resources object, whose Font dictionary names a
// font for each: the page registers the dictionary once and every form
// finds its font.
TEST(PageResources, FormsSharingOneFontDictionary) {
    constexpr int kForms = 200;
    pdf_builder b;
    std::string fonts, names, content;
    for (int k = 0; k < kForms; ++k) {
        b.object(1000 + k, kHelvetica);
        fonts += "/G" + std::to_string(k) + " " + std::to_string(1000 + k) + " 0 R ";
        b.stream(100 + k, kForm + " /Resources 6 0 R", show_word("G" + std::to_string(k), k));
        names += "/X" + std::to_string(k) + " " + std::to_string(100 + k) + " 0 R ";
        content += "/X" + std::to_string(k) + " Do\n";
    }
    b.object(6, "<< /Font << " + fonts + ">> >>");
    const std::string path =
        one_page(b, "forms-shared-fonts.pdf", "/Resources << /XObject << " + names + ">> >>", content);
    EXPECT_EQ(all_text(path), lines(kForms));
}

// The first definition of a name wins, whichever dictionary brings it: the
// page's F1 over the form's, and the form's G over a later form's.
TEST(PageResources, FirstDefinitionOfANameWins) {
    pdf_builder b;
    // Code A reads as the glyph given.
    const auto font = [](const char* glyph) {
        return std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << "
                           "/Differences [65 /") + glyph + "] >> >>";
    };
    b.object(5, font("p"));
    b.object(6, font("f"));
    b.object(7, font("g"));
    b.object(8, font("h"));
    b.stream(20, kForm + " /Resources << /Font << /F1 6 0 R /G 7 0 R >> >>",
             "BT /F1 10 Tf 72 700 Td (A) Tj /G 10 Tf 72 680 Td (A) Tj ET");
    b.stream(21, kForm + " /Resources << /Font << /G 8 0 R /H 8 0 R >> >>",
             "BT /G 10 Tf 72 660 Td (A) Tj /H 10 Tf 72 640 Td (A) Tj ET");
    const std::string path = one_page(
        b, "first-definition.pdf",
        "/Resources << /Font << /F1 5 0 R >> /XObject << /X 20 0 R /Y 21 0 R >> >>",
        "/X Do /Y Do BT /G 10 Tf 72 620 Td (A) Tj ET");
    EXPECT_EQ(all_text(path), "p\ng\ng\nh\ng");
}

// Names of 64 to 127 bytes select their fonts (Tf) and forms (Do); a longer
// name is skipped whole on both sides, as a name no dictionary gives: not
// the font or form of its first 127 bytes, and no part of it an operator
// (each name ends in "Tj", and a string waits before it to be shown).
TEST(PageResources, LongNames) {
    struct row {
        bool form;
        std::size_t len;
        bool found;
    } rows[] = {
        {false, 64, true}, {false, 70, true}, {false, 127, true}, {false, 129, false},
        {true, 64, true},  {true, 70, true},  {true, 127, true},  {true, 129, false},
    };
    // The page: "Hello", then "World again" in the font or form of the long
    // name, then "end"; without that font the second line's glyphs have no
    // widths, so it neither starts a line nor spaces its words.
    const auto page = [](const row& r, const std::string& used) {
        const std::string name = std::string(r.len - 2, 'n') + "Tj";
        const std::string prefix = name.substr(0, 127);
        const std::string second = "72 680 Td (World) Tj 30 0 Td (again) Tj ET\n";
        pdf_builder b;
        b.object(5, kHelvetica);
        b.object(6, kHelvetica);
        std::string resources = "/Font << /F0 5 0 R ", content = "BT /F0 10 Tf 72 700 Td (Hello) Tj ET\n";
        if (r.form) {
            b.stream(20, kForm, "BT /F0 10 Tf " + second);
            b.stream(21, kForm, "BT /F0 10 Tf 72 640 Td (prefix) Tj ET");
            resources += ">> /XObject << /" + name + " 20 0 R /" + prefix + " 21 0 R >>";
            content += "(oops) /" + used + " Do\n";
        } else {
            resources += "/" + name + " 6 0 R /" + prefix + " 6 0 R >>";
            content += "BT (oops) /" + used + " 10 Tf " + second;
        }
        content += "BT /F0 10 Tf 72 660 Td (end) Tj ET";
        const std::string file = std::string(r.form ? "form" : "font") + "-name-" + std::to_string(r.len) +
                                 (used == name ? "" : "-unknown") + ".pdf";
        return all_text(one_page(b, file, "/Resources << " + resources + " >>", content));
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.form ? "form, " : "font, ") + std::to_string(r.len) + " bytes");
        const std::string got = page(r, std::string(r.len - 2, 'n') + "Tj");
        if (r.found) {
            EXPECT_EQ(got, "Hello\nWorld again\nend");
        } else {
            EXPECT_EQ(got, page(r, "Unknown"));
            EXPECT_EQ(got.find("oops"), std::string::npos);
            EXPECT_EQ(got.find("prefix"), std::string::npos);
        }
    }
}

}  // namespace
