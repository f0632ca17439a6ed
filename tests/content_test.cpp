// Assembly of a page's content: which Contents value is used, how arrays of
// references are read, and how decoded streams are joined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/lookup.h"
#include "load/load.h"
#include "page/content.h"
#include "pdf_builder.h"

namespace lectern {
namespace {

using test::pdf_builder;
using test::temp_dir;

// Loads path and returns the content of object num, or "<none>" when
// get_page_content reports that there is none.
std::string content_of(const std::string& path, int num) {
    document doc;
    if (doc_load(path.c_str(), &doc) != 0) return "<load failed>";
    std::string got = "<none>";
    const obj_entry* e = find_obj(doc.objs, num);
    decbuf out;
    if (e && get_page_content(doc.data, doc.len, doc.objs, *e, &out) == 1) {
        got.assign(reinterpret_cast<const char*>(out.data), out.len);
        EXPECT_TRUE(out.data == nullptr || out.data[out.len] == 0) << "no NUL after the content";
    }
    decbuf_free(&out);
    doc_free(&doc);
    return got;
}

// A one-page document whose page (object 10) has the given extra entries,
// with plain streams 5 ("S5") and 6 ("S6"), a Flate stream 7 ("S7"), a
// non-stream object 8 and streams 100..169 holding "x100".."x169".
std::string page_file(const std::string& name, const std::string& page_entries) {
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    b.stream(5, "", "S5");
    b.stream(6, "", "S6");
    b.flate_stream(7, "", "S7");
    b.object(8, "(not a stream)");
    for (int n = 100; n < 170; ++n) b.stream(n, "", "x" + std::to_string(n));
    b.object(10, "<< /Type /Page /Parent 2 0 R " + page_entries + " >>");
    b.root(1);
    return b.write(temp_dir() / name);
}

TEST(PageContent, ContentsValues) {
    std::string seventy, seventy_x;
    for (int n = 100; n < 170; ++n) {
        seventy += std::to_string(n) + " 0 R ";
        seventy_x += (n == 100 ? "x" : " x") + std::to_string(n);
    }
    struct row {
        const char* entries;
        std::string want;
    };
    const std::vector<row> rows = {
        {"/Contents 5 0 R", "S5"},
        {"/Contents [5 0 R 6 0 R]", "S5 S6"},
        {"/Contents [5 0 R 7 0 R 6 0 R]", "S5 S7 S6"},  // filters decoded per stream
        {"/Contents [9 0 R 6 0 R]", "S6"},              // missing object: no leading space
        {"/Contents [8 0 R 6 0 R]", "S6"},              // not a stream: skipped
        {"/Contents [5 6]", "S5 S6"},                   // bare numbers are objects
        {"/Contents [5 0 6 0 R]", "S5 S6"},             // "5 0" without R: 5, then 0 is no object
        {"/Contents [6 0 R 6 0 R]", "S6 S6"},
        // Streams named again, decoded once: a Flate one, and one that
        // cannot be used, each time it comes.
        {"/Contents [5 0 R 7 0 R 5 0 R 7 0 R]", "S5 S7 S5 S7"},
        {"/Contents [8 0 R 6 0 R 8 0 R 9 0 R 6 0 R]", "S6 S6"},
        {"/Contents[5 0 R]", "S5"},
        {"/Contents []", "<none>"},
        {"", "<none>"},
        {"/Contents /Name", "<none>"},
        {"/Contents 0 0 R", "<none>"},
        // Occurrences are tried in turn until one gives a list.
        {"/Contents [] /X << /Contents 5 0 R >>", "S5"},
        {"/Contents /None /Contents 6 0 R", "S6"},
        // Once a list is formed, later keys are not tried.
        {"/Contents [8 0 R] /X << /Contents 5 0 R >>", "<none>"},
        // An inline XObject dictionary: a page is no stream, its Contents count.
        {"/Resources << /XObject << /X1 5 0 R >> >> /Contents 6 0 R", "S6"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string path = page_file("content" + std::to_string(i) + ".pdf", rows[i].entries);
        EXPECT_EQ(content_of(path, 10), rows[i].want) << "row " << i << ": " << rows[i].entries;
    }
    const std::string path = page_file("content-70.pdf", "/Contents [" + seventy + "]");
    EXPECT_EQ(content_of(path, 10), seventy_x) << "every stream, in order";
}

TEST(PageContent, FormStreams) {
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    b.stream(5, "", "S5");
    b.flate_stream(20, "/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "form text");
    b.stream(21, "/Subtype /Form /BBox [0 0 1 1]", "no type");
    // A stream without the name XObject is read like a page, Contents and all.
    b.stream(22, "/Contents 5 0 R", "own bytes");
    b.root(1);
    const std::string path = b.write(temp_dir() / "forms-content.pdf");
    EXPECT_EQ(content_of(path, 20), "form text");
    EXPECT_EQ(content_of(path, 21), "<none>");
    EXPECT_EQ(content_of(path, 22), "S5");
}

}  // namespace
}  // namespace lectern
