// A small builder of test PDFs: readable objects in, a file with correct
// offsets, /Length values and cross-reference table out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lectern::test {

// zlib-compressed bytes (zlib wrapper), using the system zlib.
std::string zlib_compress(const std::string& raw, int level = 6);

class pdf_builder {
public:
    // An object with the given body (the text between "N 0 obj" and "endobj").
    pdf_builder& object(int num, const std::string& body);

    // A stream object; dict is the dictionary's inner text without "<<" ">>"
    // and without /Length, which is added from the data.
    pdf_builder& stream(int num, const std::string& dict, const std::string& data);

    // A FlateDecode stream of the given raw data.
    pdf_builder& flate_stream(int num, const std::string& dict, const std::string& raw);

    // Raw bytes appended after the last object, as they are.
    pdf_builder& raw(const std::string& bytes);

    // Trailer entries; root 0 leaves Root out.
    pdf_builder& root(int num) { root_ = num; return *this; }
    pdf_builder& trailer_extra(const std::string& text) { trailer_extra_ = text; return *this; }
    pdf_builder& no_xref() { xref_ = false; return *this; }

    // The whole file: header, objects, xref table, trailer, startxref.
    std::string build() const;

    // Writes build() to path and returns the path.
    std::string write(const std::filesystem::path& path) const;

    // A document with one page per text, each showing its text with font F1
    // (Helvetica): catalog 1, page tree 2, font 3, pages and contents from 10.
    static pdf_builder simple_pages(const std::vector<std::string>& page_contents);

private:
    struct item {
        int num = 0;        // 0 for raw bytes
        std::string text;   // the whole "N 0 obj ... endobj\n", or raw bytes
    };
    std::vector<item> items_;
    int root_ = 0;
    std::string trailer_extra_;
    bool xref_ = true;
};

// A temporary directory removed at the end of the test program.
std::filesystem::path temp_dir();
std::string temp_file(const std::string& name, const std::string& bytes);

}  // namespace lectern::test
