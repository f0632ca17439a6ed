// The generated documents and content streams the benchmarks time, shared
// with the golden-output test so that what is timed is also what is checked.
#pragma once

#include <string>

#include "pdf_builder.h"

namespace lectern::test {

inline std::string repeat(const std::string& piece, int times) {
    std::string s;
    s.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int k = 0; k < times; ++k) s += piece;
    return s;
}

// A document of n pages, page i showing content(i), with font F1
// (Helvetica) in the root's resources and Flate-compressed content.
// padding adds that many small unused objects to the index.
template <typename Content>
std::string make_bench_doc(const std::string& name, int n, Content content, int padding = 0) {
    pdf_builder b;
    std::string kids;
    for (int i = 0; i < n; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) +
                    " /Resources << /Font << /F1 3 0 R >> >> >>");
    b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < n; ++i) {
        const int page = 10 + 2 * i;
        b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                           std::to_string(page + 1) + " 0 R >>");
        b.flate_stream(page + 1, "", content(i));
    }
    for (int k = 0; k < padding; ++k) b.object(10 + 2 * n + k, "<< /Pad " + std::to_string(k) + " >>");
    b.root(1);
    return b.write(temp_dir() / name);
}

// Page i of prose: `lines` lines, one ' operator each, every line naming
// its place (after tag) so that no two are alike.
inline std::string bench_prose_page(const std::string& tag, int i, int lines) {
    std::string s = "BT /F1 11 Tf 14 TL 72 740 Td\n";
    for (int line = 0; line < lines; ++line)
        s += "(" + tag + "Page " + std::to_string(i + 1) + " line " + std::to_string(line) +
             ": the quick brown fox jumps over the lazy dog again) '\n";
    return s + "ET\n";
}

// About 45 lines of prose a page, one Tj per line.
inline std::string bench_text_page(int i) { return bench_prose_page("", i, 45); }

// Every glyph its own array entry with a kerning adjustment, as some
// typesetters write justified text.
inline std::string bench_tj_page(int) {
    const std::string words = "justified text set glyph by glyph with kerning between them ";
    std::string s = "BT /F1 10 Tf 12 TL 72 740 Td\n";
    for (int line = 0; line < 45; ++line) {
        s += "[";
        for (char c : words) {
            s += '(';
            s += c;
            s += ")-";
            s += c == ' ' ? "250" : "12";
            s += ' ';
        }
        s += "] TJ T*\n";
    }
    return s + "ET\n";
}

inline std::string bench_text_doc() { return make_bench_doc("bench-text.pdf", 500, bench_text_page); }
inline std::string bench_tj_doc() { return make_bench_doc("bench-tj.pdf", 500, bench_tj_page); }

// 2,000 short pages among 200,000 objects.
inline std::string bench_index_doc() {
    return make_bench_doc(
        "bench-index.pdf", 2000, [](int i) { return "BT /F1 12 Tf 72 700 Td (p" + std::to_string(i) + ") Tj ET"; },
        196000);
}

// One page painting a chain of 10,000 forms, each naming the next.
inline std::string bench_form_chain_doc() {
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /N100 100 0 R >> >> "
                 "/Contents 11 0 R >>");
    b.stream(11, "", "/N100 Do");
    for (int k = 0; k < 10000; ++k) {
        const std::string next = std::to_string(101 + k);
        b.stream(100 + k, "/Type /XObject /Subtype /Form /Resources << /XObject << /N" + next + " " +
                              next + " 0 R >> >>",
                 "(x) Tj /N" + next + " Do");
    }
    b.root(1);
    return b.write(temp_dir() / "bench-forms.pdf");
}

// One page whose XObject dictionary names 20,000 objects and whose content
// has 20,000 Do operators.
inline std::string bench_many_do_doc() {
    std::string names, content;
    for (int k = 0; k < 20000; ++k) {
        names += "/Fm" + std::to_string(k) + " 20 0 R ";
        content += "/Fm" + std::to_string(k % 200) + " Do\n";
    }
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << " + names +
                     ">> >> /Contents 11 0 R >>");
    b.stream(11, "", content);
    b.stream(20, "/Type /XObject /Subtype /Form", "(x) Tj");
    b.root(1);
    return b.write(temp_dir() / "bench-many-do.pdf");
}

// Content streams the interpreter benchmark runs on a page of hand-made
// fonts (text_page.h): ordinary text and hostile repetitions.
inline std::string interp_text_content() {
    return repeat("BT /F1 10 Tf 72 700 Td (Hello world, a line of text) Tj "
                  "0 -12 Td [(Kerned) -250 (words) 120 (here)] TJ ET\n",
                  20000);
}
inline std::string interp_arrays_content() { return "BT /F1 10 Tf " + repeat("[(a)-300(b)]TJ\n", 1000000) + "ET"; }
inline std::string interp_saves_content() { return repeat("q ", 1000000) + repeat("Q ", 1000000); }
inline std::string interp_dicts_content() { return repeat("/P <</MCID 1 /ActualText (x)>> BDC EMC\n", 1000000); }
inline std::string interp_strings_content() { return repeat("(abc) ", 1000000) + "Tj"; }
inline std::string interp_image_content() { return "BI /W 9 ID " + std::string(64 << 20, 'E'); }

}  // namespace lectern::test
