// Writes the fuzz seed corpus: small PDFs that each reach one structure the
// library reads, plus a few broken ones. Run by tools/make-fuzz-seeds.sh;
// the output is committed under fuzz/corpus/.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;
using lectern::test::zlib_compress;

// Changing this string changes the bytes of each seed built from it, including the broken variants
// made from the simple one. Its 43 bytes also matter elsewhere: the wrong-length seed overwrites a
// two-digit length, and the ASCII85 stream ends in a partial group of three bytes.
const char* kHello = "BT /F1 12 Tf 72 720 Td (Hello, world) Tj ET";

// Two objects kept in one compressed object stream, the rest direct.
std::string object_stream_file() {
    // The page tree node and the page go into the compressed stream, so a reader that starts at
    // the catalog must unpack object 2 before it finds any page. The content stream stays direct
    // because the format does not allow stream objects inside an object stream.
    const std::string o3 = "<< /Type /Pages /Kids [4 0 R] /Count 1 >>";
    const std::string o4 =
        "<< /Type /Page /Parent 3 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 6 0 R >>";
    // Pairs of object number and offset, with offsets counted from /First, the end of this header.
    // The 1 added is the space that joins the two bodies: o3 is 41 bytes, so the header is "3 0 4
    // 42 " and /First becomes 9. Changing the separator in body means changing this sum too.
    const std::string header = "3 0 4 " + std::to_string(o3.size() + 1) + " ";
    const std::string body = header + o3 + " " + o4;
    return pdf_builder()
        .object(1, "<< /Type /Catalog /Pages 3 0 R >>")
        .flate_stream(2, "/Type /ObjStm /N 2 /First " + std::to_string(header.size()), body)
        .object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>")
        .stream(6, "", kHello)
        .root(1)
        .build();
}

// A Type0 font with Identity-H codes mapped through a ToUnicode CMap.
std::string type0_file() {
    // Both mapping forms appear: bfchar sends code 1 to H and code 2 to i, while bfrange sends
    // codes 3 to 5 to a, b and c.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "2 beginbfchar <0001> <0048> <0002> <0069> endbfchar\n"
        "1 beginbfrange <0003> <0005> <0061> endbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    // The page shows codes 1 to 3 as "Hia", then b and c separated by a TJ adjustment of -250,
    // which at size 10 widens the gap by 2.5 units. /W likewise uses both of its forms: a list
    // giving 600 and 300 to CIDs 1 and 2, and a range giving 450 to CIDs 3 to 5.
    return pdf_builder()
        .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>")
        .object(4, "<< /Type /Font /Subtype /Type0 /BaseFont /Demo /Encoding /Identity-H "
                   "/DescendantFonts [6 0 R] /ToUnicode 7 0 R >>")
        .stream(5, "", "BT /F1 10 Tf 50 700 Td <000100020003> Tj [<0004> -250 <0005>] TJ ET")
        .object(6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Demo /DW 500 "
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                   "/W [1 [600 300] 3 5 450] >>")
        .flate_stream(7, "", cmap)
        .root(1)
        .build();
}

// A simple font with a Differences encoding and its own widths.
std::string differences_file() {
    // The text object opens in stream 5 and closes in stream 6, so the two must be read as one
    // content sequence, and the font comes from the parent node's resources. TD with -14 also sets
    // the leading to 14, which the quote operator and T* then use. The octal escapes 101 and 102
    // are codes 65 and 66, which /Differences remaps, while code 68 and the bytes 0x80 and 0x93
    // lie outside /Widths.
    return pdf_builder()
        .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 4 0 R >> >> >>")
        .object(3, "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 6 0 R] >>")
        .object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Custom /FirstChar 65 /LastChar 67 "
                   "/Widths [500 600 700] /Encoding << /BaseEncoding /WinAnsiEncoding "
                   "/Differences [65 /eacute /germandbls /uni20AC] >> >>")
        .stream(5, "", "BT /F1 11 Tf 1 0 0 1 40 600 Tm (ABC) Tj")
        .stream(6, "", "0 -14 TD (\\101\\102 \\(x\\)) ' 2 Tc (C\x80\x93) Tj T* (D) Tj ET")
        .root(1)
        .build();
}

// Text inside a Form XObject, painted twice, with a nested form.
std::string form_file() {
    // Form 7 has no /Resources of its own, and the name X1 is defined only in the page's. A reader
    // that falls back to the page's resources therefore goes from form 6 to 7 and back to 6, and
    // needs a limit on recursion to finish.
    return pdf_builder()
        .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> "
                   "/XObject << /X1 6 0 R >> >> /Contents 5 0 R >>")
        .object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>")
        .stream(5, "", "q /X1 Do Q q /X1 Do Q BT /F1 9 Tf 10 10 Td (page) Tj ET")
        .stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                   "/Resources << /Font << /F1 4 0 R >> /XObject << /X2 7 0 R >> >>",
                "BT /F1 9 Tf 10 50 Td (in form) Tj ET /X2 Do")
        .stream(7, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "/X1 Do")
        .root(1)
        .build();
}

// Encodes four bytes at a time as five base-85 digits, and ends with the "~>" marker, which empty
// input gets as well.
std::string ascii85(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); i += 4) {
        const std::size_t n = raw.size() - i < 4 ? raw.size() - i : 4;
        std::uint32_t v = 0;
        // Missing bytes of a short last group count as zero, so v is always a full big-endian
        // 32-bit value.
        for (std::size_t k = 0; k < 4; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(raw[i + k]) : 0u);
        // The z shorthand stands for four real zero bytes, so a short group of zeros must be
        // written out in digits.
        if (n == 4 && v == 0) {
            out += 'z';
            continue;
        }
        // Digits come out lowest first, hence the backward fill. A group of n bytes keeps n + 1
        // characters: the single byte "A" gives 0x41000000, whose first two digits are 20 and 75,
        // written "5l".
        char group[5];
        for (int k = 4; k >= 0; --k, v /= 85) group[k] = static_cast<char>('!' + v % 85);
        out.append(group, n + 1);
    }
    return out + "~>";
}

// Content in the other filters: ASCIIHex over Flate, and ASCII85.
std::string filters_file() {
    std::string hex;
    // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index before the table.
    for (unsigned char c : zlib_compress(kHello)) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    hex += ">";
    // Filters are listed in decoding order, so the hex layer, applied last above, is named first.
    return pdf_builder()
        .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>")
        .object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 6 0 R >>")
        .object(4, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 7 0 R >>")
        .object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>")
        .stream(6, "/Filter [/ASCIIHexDecode /FlateDecode]", hex)
        .stream(7, "/Filter /ASCII85Decode", ascii85(kHello))
        .root(1)
        .build();
}

// Page tree two levels deep, with a kid that points back at its parent.
std::string nested_tree_file() {
    // Node 3 lists its own parent, object 2, as a kid, so a walk that does not track visited nodes
    // or limit depth would never end. Pages 4 and 6 share one content stream and inherit the font
    // from object 2, page 4 through two levels.
    return pdf_builder()
        .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .object(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 "
                   "/Resources << /Font << /F1 5 0 R >> >> >>")
        .object(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 2 0 R] /Count 1 >>")
        .object(4, "<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>")
        .object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>")
        .object(6, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>")
        .stream(7, "", kHello)
        .root(1)
        .build();
}

std::vector<std::pair<std::string, std::string>> seeds() {
    const std::string simple = pdf_builder::simple_pages({kHello}).build();
    std::string wrong_length = simple;
    const std::size_t at = wrong_length.find("/Length ");
    // Ten characters replace ten, the key plus two digits, so the file keeps its size and later
    // byte offsets still hold.
    if (at != std::string::npos) wrong_length.replace(at, 10, "/Length 99");
    std::string updated = simple;
    // The new object follows the finished file without a cross-reference section of its own, so a
    // reader has to scan the bytes to discover it.
    updated += "2 0 obj\n<< /Type /Pages /Kids [10 0 R 10 0 R] /Count 2 >>\nendobj\n";
    return {
        {"simple.pdf", simple},
        {"three-pages.pdf",
         pdf_builder::simple_pages({kHello, "BT /F1 10 Tf 0 0 Td (two) Tj ET",
                                    "BT /F1 8 Tf 100 100 Td [(thr) 120 (ee)] TJ ET"})
             .build()},
        {"flate-content.pdf",
         pdf_builder()
             .object(1, "<< /Type /Catalog /Pages 2 0 R >>")
             .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
             .object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>")
             .object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
             .flate_stream(5, "", std::string(kHello) + " BT 14 TL T* (next line) Tj ET")
             .root(1)
             .build()},
        {"object-stream.pdf", object_stream_file()},
        {"type0-tounicode.pdf", type0_file()},
        {"differences.pdf", differences_file()},
        {"forms.pdf", form_file()},
        {"filters.pdf", filters_file()},
        {"nested-tree.pdf", nested_tree_file()},
        {"no-xref.pdf", pdf_builder::simple_pages({kHello}).no_xref().build()},
        {"appended-update.pdf", updated},
        {"wrong-length.pdf", wrong_length},
        {"encrypted.pdf",
         pdf_builder::simple_pages({kHello}).trailer_extra("/Encrypt 9 0 R").build()},
        {"truncated.pdf", simple.substr(0, simple.size() / 2)},
        {"not-a-pdf.txt", "Just some text, no objects here.\n"},
    };
}

}  // namespace

// Returns 2 for wrong usage and 1 at the first seed that cannot be written, leaving those already
// written in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // An existing directory is accepted, and seeds of the same name are overwritten, but files no
    // longer in the list stay behind. A failure here throws and ends the program.
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds()) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
            return 1;
        }
        std::fclose(f);
    }
    std::printf("%zu seeds in %s\n", seeds().size(), dir.c_str());
    return 0;
}
