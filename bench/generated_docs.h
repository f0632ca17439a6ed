// Documents generated for the benchmarks.
#pragma once

#include <string>

#include "pdf_builder.h"

namespace lectern::bench {

// A document of n pages, page i showing content(i), with font F1
// (Helvetica) in the root's resources and Flate-compressed content, written
// to the test temporary folder under name. padding adds that many small
// unused objects to the index.
template <typename Content>
std::string make_doc(const std::string& name, int n, Content content, int padding = 0) {
    test::pdf_builder b;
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
    return b.write(test::temp_dir() / name);
}

// A page of `lines` lines of prose, one ' operator each, every line naming
// its place (tag, page and line) so that no two are alike.
inline std::string prose_page(const std::string& tag, int page, int lines) {
    std::string s = "BT /F1 11 Tf 14 TL 72 740 Td\n";
    for (int line = 0; line < lines; ++line)
        s += "(" + tag + "Page " + std::to_string(page + 1) + " line " + std::to_string(line) +
             ": the quick brown fox jumps over the lazy dog again) '\n";
    return s + "ET\n";
}

}  // namespace lectern::bench
