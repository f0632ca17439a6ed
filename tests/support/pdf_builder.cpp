/*
 * Assembles PDF files in memory for the tests and writes them to a temporary directory. Objects,
 * streams and raw bytes are queued as finished text in the order of the calls; build then joins
 * them, noting the offset at which each numbered object begins, and derives the cross-reference
 * table and trailer from those offsets. Because nothing is laid out before build, the root,
 * trailer and table settings may be given at any point before it.
 */
#include "pdf_builder.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace lectern::test {

std::string zlib_compress(const std::string& raw, int level) {
    uLongf cap = compressBound(static_cast<uLong>(raw.size()));
    std::string out(cap, '\0');
    // cap goes in as the room available and comes back as the size used, to which the buffer is
    // then cut.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &cap,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(cap);
    return out;
}

pdf_builder& pdf_builder::object(int num, const std::string& body) {
    items_.push_back({num, std::to_string(num) + " 0 obj\n" + body + "\nendobj\n"});
    return *this;
}

pdf_builder& pdf_builder::stream(int num, const std::string& dict, const std::string& data) {
    // The length counts the data alone, not the line break put before endstream.
    std::string body = "<< " + dict + " /Length " + std::to_string(data.size()) +
                       " >>\nstream\n" + data + "\nendstream";
    return object(num, body);
}

pdf_builder& pdf_builder::flate_stream(int num, const std::string& dict, const std::string& raw) {
    // The data is compressed first, so /Length is the compressed size.
    return stream(num, dict + " /Filter /FlateDecode", zlib_compress(raw));
}

pdf_builder& pdf_builder::raw(const std::string& bytes) {
    // Number 0 keeps the bytes in sequence but out of the table and out of /Size.
    items_.push_back({0, bytes});
    return *this;
}

std::string pdf_builder::build() const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, std::size_t> offsets;
    int max_num = 0;
    for (const item& it : items_) {
        if (it.num > 0) {
            // Taken before the text is appended, so it is the offset of the object's header. If a
            // number is used twice, both texts are written and the table points to the later one.
            offsets[it.num] = out.size();
            if (it.num > max_num) max_num = it.num;
        }
        out += it.text;
    }
    std::string trailer = "trailer\n<< /Size " + std::to_string(max_num + 1);
    if (root_ > 0) trailer += " /Root " + std::to_string(root_) + " 0 R";
    if (!trailer_extra_.empty()) trailer += " " + trailer_extra_;
    trailer += " >>\n";
    // Without a table the file ends at the trailer, with no startxref.
    if (!xref_) return out + trailer;
    std::size_t xref_pos = out.size();
    out += "xref\n0 " + std::to_string(max_num + 1) + "\n0000000000 65535 f \n";
    // Numbers in a gap get a free entry, as the table is one unbroken section from 0: with objects
    // 1, 2 and 10, rows 3 to 9 are free.
    for (int n = 1; n <= max_num; ++n) {
        char row[32];
        auto it = offsets.find(n);
        if (it == offsets.end())
            std::snprintf(row, sizeof row, "0000000000 65535 f \n");
        else
            std::snprintf(row, sizeof row, "%010zu 00000 n \n", it->second);
        out += row;
    }
    out += trailer + "startxref\n" + std::to_string(xref_pos) + "\n%%EOF\n";
    return out;
}

std::string pdf_builder::write(const std::filesystem::path& path) const {
    std::ofstream f(path, std::ios::binary);
    const std::string bytes = build();
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

pdf_builder pdf_builder::simple_pages(const std::vector<std::string>& page_contents) {
    pdf_builder b;
    std::string kids;
    for (std::size_t i = 0; i < page_contents.size(); ++i)
        kids += std::to_string(10 + 2 * i) + " 0 R ";
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                    std::to_string(page_contents.size()) + " >>");
    b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < page_contents.size(); ++i) {
        int page = static_cast<int>(10 + 2 * i);
        b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                           std::to_string(page + 1) + " 0 R >>");
        b.stream(page + 1, "", page_contents[i]);
    }
    b.root(1);
    return b;
}

std::filesystem::path temp_dir() {
    static const std::filesystem::path dir = [] {
        // mkdtemp overwrites the X's in place, so it needs a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "lectern-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        return std::filesystem::path(tmpl);
    }();
    // Constructed after dir and therefore destroyed before it, so the destructor can still use the
    // path. The error code keeps a failed removal from throwing during exit.
    static const struct cleanup {
        ~cleanup() { std::error_code ec; std::filesystem::remove_all(dir, ec); }
    } remover;
    return dir;
}

std::string temp_file(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = temp_dir() / name;
    // Opening truncates, so a second file of the same name replaces the first.
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

}  // namespace lectern::test
