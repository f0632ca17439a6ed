// Object streams: members become compressed entries of the index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_test_helpers.h"
#include "filters/inflate.h"

namespace lectern {
namespace {

using test::loaded_doc;
using test::pdf_builder;
using nums = std::vector<std::int64_t>;

// The header "num off num off ..." padded with spaces to first bytes.
std::string objstm_data(const std::string& header, std::size_t first, const std::string& members) {
    // A longer header would be cut by the resize below and the test would check something else.
    // Offsets in the header count from first, where the members begin.
    EXPECT_LE(header.size(), first);
    std::string h = header;
    h.resize(first, ' ');
    return h + members;
}

// Inflates a tiny zlib stream to learn whether the decoder works in this build, so the Flate test
// can be skipped instead of failing.
bool inflate_available() {
    const std::string z = test::zlib_compress("abc");
    std::uint8_t out[16];
    std::int64_t produced = 0;
    return inflate_decode(reinterpret_cast<const std::uint8_t*>(z.data()), static_cast<std::int64_t>(z.size()),
                          out, sizeof out, &produced) == inflate_status::done;
}

TEST(DocObjStm, MembersFromRawContainer) {
    // A member runs to the next member's offset and the last one to the end of the data: 11 takes
    // bytes 0 to 5, 12 takes 5 to 9, and 13 the rest.
    const std::string data = objstm_data("11 0 12 5 13 9", 20, "(one)(tw)<< /A 1 >>");
    loaded_doc d(pdf_builder().stream(4, "/Type /ObjStm /N 3 /First 20", data).build());
    ASSERT_EQ(d.rc, 0) << d.error();
    EXPECT_EQ(d.nums(), (nums{11, 12, 13}));  // the container leaves the index
    EXPECT_EQ(d.compressed_text(11), "(one)");
    EXPECT_EQ(d.compressed_text(12), "(tw)");
    EXPECT_EQ(d.compressed_text(13), "<< /A 1 >>");
    const obj_entry* e = d.find(13);
    // A compressed object has no place of its own in the file, so the positions are -1 although
    // its body is a dictionary.
    EXPECT_EQ(e->hdr_pos, -1);
    EXPECT_EQ(e->dict_pos, -1);
    EXPECT_EQ(e->has_stream, 0);
    EXPECT_EQ(d.doc.max_num, 13);
}

TEST(DocObjStm, ContainersAndMembersPassedOver) {
    // A bad header, such as a negative value or too few integers, drops the whole container; a bad
    // member drops only itself. In "zero length" 11 and 12 both start at 0, so 11 is empty and 12
    // keeps the 3 bytes. In "member past the data" 11 would run to 50 and 12 start there, beyond
    // the 6 bytes, while 13 runs from 3 to the end.
    struct row { std::string name, dict, data; nums want; } rows[] = {
        {"negative value", "/N 2 /First 10", objstm_data("11 0 12 -3", 10, "(a)(b)"), {}},
        {"too few integers", "/N 3 /First 10", objstm_data("11 0 12 3", 10, "(a)(b)"), {}},
        {"object number 0", "/N 3 /First 16", objstm_data("0 0 12 3 13 6", 16, "(a)(b)(c)"), {12, 13}},
        {"zero length", "/N 3 /First 16", objstm_data("11 0 12 0 13 3", 16, "(a)(c)"), {12, 13}},
        {"member past the data", "/N 3 /First 16", objstm_data("11 0 12 50 13 3", 16, "(a)(b)"), {13}},
        {"N 0", "/N 0 /First 10", objstm_data("11 0", 10, "(a)"), {}},
        {"N 100001", "/N 100001 /First 10", objstm_data("11 0", 10, "(a)"), {}},
        {"First beyond the data", "/N 1 /First 99", objstm_data("11 0", 10, "(a)"), {}},
        {"no First", "/N 1", objstm_data("11 0", 10, "(a)"), {}},
        {"first positive N counts", "/N 0 /N 1 /First 10", objstm_data("11 0", 10, "(a)"), {11}},
        {"signed header values", "/N 1 /First 10", objstm_data("+11 +0", 10, "(a)"), {11}},
    };
    for (const row& r : rows) {
        // Object 1 keeps the index from being empty, so the load succeeds even when the container
        // gives nothing.
        loaded_doc d(pdf_builder().object(1, "<< /A 1 >>").stream(4, "/Type /ObjStm " + r.dict, r.data).build());
        ASSERT_EQ(d.rc, 0) << r.name << ": " << d.error();
        nums got;
        // Leaves out the direct object 1, so only members are compared.
        for (std::int64_t n : d.nums())
            if (d.find(n)->in_objstm) got.push_back(n);
        EXPECT_EQ(got, r.want) << r.name;
        // The container leaves the index even when none of its members are taken.
        EXPECT_EQ(d.find(4), nullptr) << r.name;
    }
}

TEST(DocObjStm, MembersOverOneMebibyte) {
    const std::string big = "(" + std::string(1048576, 'x') + ")";
    // Used as an offset, this is exactly the end of the data. Object 12 of the overlapping row is
    // therefore empty, and 11 takes all 1048578 bytes.
    const std::string all = std::to_string(big.size());
    struct row { std::string name, dict, header, members; nums want; } rows[] = {
        {"kept", "/N 2", "11 0 12 3", "(a)" + big, {11, 12}},
        // 13 overlaps 11, and the two would pass the data's size.
        {"overlapping", "/N 3", "11 0 12 " + all + " 13 1", big, {11}},
    };
    for (const row& r : rows) {
        const std::string data = objstm_data(r.header, 24, r.members);
        loaded_doc d(pdf_builder().stream(4, "/Type /ObjStm " + r.dict + " /First 24", data).build());
        ASSERT_EQ(d.rc, 0) << r.name << ": " << d.error();
        EXPECT_EQ(d.nums(), r.want) << r.name;
    }
}

TEST(DocObjStm, KidsArrayOverOneMebibyte) {
    // A flat Kids array of 200,000 pages as one compressed object.
    std::string kids;
    // 6 bytes for each of 200,000 references make 1,200,000, which is more than 1048576.
    for (int k = 0; k < 200000; ++k) kids += "3 0 R ";
    const std::string members = "<< /Type /Catalog /Pages 2 0 R >><< /Type /Pages /Kids [" + kids + "] >>";
    // The catalog's text is 33 bytes long, so object 2 starts at offset 33.
    const std::string data = objstm_data("1 0 2 33", 16, members);
    loaded_doc d(pdf_builder()
                     .stream(4, "/Type /ObjStm /N 2 /First 16", data)
                     .object(3, "<< /Type /Page /Parent 2 0 R >>")
                     .root(1)
                     .build());
    ASSERT_EQ(d.rc, 0) << d.error();
    // The array names the same page again and again, and each mention counts as a page.
    EXPECT_EQ(d.doc.pages.count, 200000);
}

TEST(DocObjStm, DirectObjectWinsOverCompressed) {
    // Object 5 is "(cmp)" at offset 0 and object 6 the same text at offset 5. Neither copy should
    // survive: 5 loses to the direct object and 6 to the later container.
    const std::string data = objstm_data("5 0 6 5", 10, "(cmp)(cmp)");
    // Object 5 exists directly before the container, object 6 only inside.
    loaded_doc d(pdf_builder()
                     .object(5, "(direct)")
                     .stream(4, "/Type /ObjStm /N 2 /First 10", data)
                     .stream(7, "/Type /ObjStm /N 1 /First 5", objstm_data("6 0", 5, "(later)"))
                     .build());
    ASSERT_EQ(d.rc, 0) << d.error();
    const obj_entry* five = d.find(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->in_objstm, 0);
    EXPECT_EQ(d.compressed_text(6), "(later)");  // the last compressed occurrence
    // Only 5 and 6 remain, as both containers leave the index.
    EXPECT_EQ(d.doc.objs.count, 2);
}

TEST(DocObjStm, PageTreeInsideObjectStream) {
    const std::string members = "<< /Type /Catalog /Pages 2 0 R >><< /Type /Pages /Kids [3 0 R 10 0 R] >>"
                                "<< /Type /Page /Parent 2 0 R >>";
    // The catalog takes 33 bytes and the Pages node 39, so page 3 starts at 72. The tree thus
    // mixes a compressed page with the direct page 10.
    const std::string data = objstm_data("1 0 2 33 3 72", 16, members);
    loaded_doc d(pdf_builder()
                     .stream(4, "/Type /ObjStm /N 3 /First 16", data)
                     .object(10, "<< /Type /Page /Parent 2 0 R >>")
                     .root(1)
                     .build());
    ASSERT_EQ(d.rc, 0) << d.error();
    // The order is that of Kids, not that of the file or of the two kinds of object.
    EXPECT_EQ(d.pages(), (nums{3, 10}));
}

TEST(DocObjStm, FlateContainer) {
    if (!inflate_available()) GTEST_SKIP() << "inflate decoder not built in";
    const std::string data = objstm_data("11 0 12 5", 10, "(one)(two)");
    loaded_doc d(pdf_builder().flate_stream(4, "/Type /ObjStm /N 2 /First 10", data).build());
    ASSERT_EQ(d.rc, 0) << d.error();
    EXPECT_EQ(d.compressed_text(11), "(one)");
    EXPECT_EQ(d.compressed_text(12), "(two)");
    // One block is enough when the first output size fits.
    EXPECT_EQ(d.doc.blocks.count, 1);

    // Output beyond eight times the input: retried with a larger block.
    const std::string wide = objstm_data("11 0", 5, "(" + std::string(200000, 'a') + ")");
    loaded_doc w(pdf_builder().flate_stream(4, "/Type /ObjStm /N 1 /First 5", wide).build());
    ASSERT_EQ(w.rc, 0) << w.error();
    EXPECT_EQ(w.compressed_text(11).size(), 200002u);
    // The larger block of the retry is counted beside the first one. Both stay listed in the
    // document's blocks.
    EXPECT_GT(w.doc.blocks.count, 1);
}

TEST(DocObjStm, DamagedFlateContainerIsNotRetried) {
    // Data that is no zlib stream fails the same way at every size, so one
    // block is tried and the container is passed over.
    const std::string data = objstm_data("11 0", 5, "(one)");
    loaded_doc d(pdf_builder()
                     .object(1, "<< /A 1 >>")
                     .stream(4, "/Type /ObjStm /N 1 /First 5 /Filter /FlateDecode", data)
                     .stream(5, "/Type /ObjStm /N 1 /First 5 /Filter /FlateDecode", "")
                     .build());
    ASSERT_EQ(d.rc, 0) << d.error();
    EXPECT_EQ(d.nums(), (nums{1}));
    // One block for each of the two containers: the text that is not zlib data and the empty
    // stream. A retry would raise the count.
    EXPECT_EQ(d.doc.blocks.count, 2);
}

}  // namespace
}  // namespace lectern

namespace lectern {
namespace {

TEST(DocObjStm, HeadersRunningIntoOneContainerAddItsMembersOnce) {
    // Each "1 0 obj <" dictionary walk runs on into the container's own
    // dictionary, so every such header is a copy of the container.
    const std::string container = "9 0 obj\n<< /Type /ObjStm /N 2 /First 10 /Length 20 >>\nstream\n" +
                                  objstm_data("11 0 12 5", 10, "(one)(two)") + "\nendstream\nendobj\n";
    std::string copies = "%x\n";
    for (int k = 0; k < 2000; ++k) copies += "1 0 obj <\n";
    // The same container without the copies gives the result that the crowded file has to match.
    loaded_doc plain("%x\n" + container);
    loaded_doc many(copies + container);
    ASSERT_EQ(plain.rc, 0);
    ASSERT_EQ(many.rc, 0);
    EXPECT_EQ(plain.nums(), (nums{11, 12}));
    EXPECT_EQ(many.nums(), (nums{11, 12}));  // the copies are containers too
    EXPECT_EQ(many.compressed_text(11), "(one)");
    EXPECT_EQ(many.compressed_text(12), "(two)");
    // One block for all the headers that lead to this container. A block for each copy would make
    // memory and time grow with the number of copies.
    EXPECT_EQ(many.doc.blocks.count, 1);
}

}  // namespace
}  // namespace lectern
