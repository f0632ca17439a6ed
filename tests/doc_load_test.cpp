// The header scan, the final index and the loader's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "doc_test_helpers.h"

namespace lectern {
namespace {

using namespace std::string_literals;
using test::loaded_doc;
using test::pdf_builder;

struct hdr { std::int64_t num, pos; };

// Keeps the order of the index, so the rows below check the order of the entries as well as their
// contents.
std::vector<hdr> headers(const loaded_doc& d) {
    std::vector<hdr> out;
    for (std::int32_t i = 0; i < d.doc.objs.count; ++i)
        out.push_back({d.doc.objs.items[i].num, d.doc.objs.items[i].hdr_pos});
    return out;
}

TEST(DocHeaderScan, WhatCountsAsAHeader) {
    // Positions are those of the number's first digit: after "%x\n" the first object is at 3, and
    // in the row with two objects the second is at 3 + 18 + 1 = 22. Object 1 of that row has no
    // endobj of its own and is kept because one follows later. The high-byte literal is split
    // because the hex escape would otherwise take the 4 as another digit.
    struct row { std::string name; std::string in; std::vector<hdr> want; } rows[] = {
        {"at offset 0", "7 0 obj 5 endobj", {{7, 0}}},
        {"multi-digit at 0", "12 0 obj 5 endobj", {{12, 0}}},
        {"letter before number", "x12 0 obj 5 endobj", {}},
        {"keyword glued to generation", "12 0obj 5 endobj", {}},
        {"split over lines", "%x\n12\n0\r\nobj 5 endobj", {{12, 3}}},
        {"vertical tab between parts", "%x\n12\v0\vobj 5 endobj", {{12, 3}}},
        {"number zero", "%x\n0 0 obj 5 endobj", {}},
        {"no endobj after", "%x\n3 0 obj 5", {}},
        {"generation missing", "%x\n3 obj 5 endobj", {}},
        {"slash before number", "/5 0 obj 1 endobj", {{5, 1}}},
        {"endobj of a later object", "%x\n1 0 obj << /A 1 >>\n2 0 obj 5 endobj", {{1, 3}, {2, 22}}},
        {"dictionary without endobj", "%x\n1 0 obj << /A 1 >>", {}},
        {"endobj is not obj", "%x\n1 0 endobj 2 0 obj 5 endobj", {{2, 14}}},
        {"high bytes are not letters", "\xE9" "4 0 obj 1 endobj", {{4, 1}}},
    };
    for (const row& r : rows) {
        loaded_doc d(r.in);
        const std::vector<hdr> got = headers(d);
        // Fatal, since the loop below indexes want by the size of got.
        ASSERT_EQ(got.size(), r.want.size()) << r.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].num, r.want[i].num) << r.name;
            EXPECT_EQ(got[i].pos, r.want[i].pos) << r.name;
        }
        // A file in which no header counts fails to load as a whole.
        EXPECT_EQ(d.rc, r.want.empty() ? -1 : 0) << r.name;
    }
}

TEST(DocHeaderScan, BodyClassification) {
    loaded_doc d("%x\n1 0 obj\n<< /A 1 >>\nendobj\n2 0 obj [1 2] endobj\n"
                 "3 0 obj << /Length 2 >>\nstream\nab\nendstream\nendobj\n");
    ASSERT_EQ(d.rc, 0);
    const obj_entry* a = d.find(1);
    ASSERT_NE(a, nullptr);
    // "%x\n" takes 3 bytes and "1 0 obj\n" takes 8, so the dictionary starts at 11. Its 10 bytes
    // and a line end put endobj at 22.
    EXPECT_EQ(a->dict_pos, 11);
    EXPECT_EQ(a->has_stream, 0);
    EXPECT_EQ(a->endobj_pos, 22);
    const obj_entry* b = d.find(2);
    ASSERT_NE(b, nullptr);
    // The body is an array, and -1 stands for no dictionary.
    EXPECT_EQ(b->dict_pos, -1);
    const obj_entry* c = d.find(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->has_stream, 1);
    EXPECT_LT(c->dict_pos, c->stream_pos);
    EXPECT_EQ(d.stream_data(3), "ab");
}

TEST(DocHeaderScan, FirstDataByteAfterStreamKeyword) {
    // No usable Length, so the data runs to the end-of-line before endstream.
    struct row { std::string name, after_kw, data_plus; std::string want; } rows[] = {
        {"CR LF", "\r\n", "abc\nendstream", "abc"},
        {"LF", "\n", "abc\nendstream", "abc"},
        {"CR", "\r", "abc\nendstream", "abc"},
        {"spaces then LF", "  \t\n", "abc\nendstream", "abc"},
        {"data right after", "", "%abc\nendstream", "abc"},  // one byte past the keyword
        {"spaces then data", "  ", "abc\nendstream", " abc"},  // from one byte past the keyword
    };
    for (const row& r : rows) {
        loaded_doc d("%x\n1 0 obj << >>stream" + r.after_kw + r.data_plus + "\nendobj\n");
        ASSERT_EQ(d.rc, 0) << r.name;
        EXPECT_EQ(d.stream_data(1), r.want) << r.name;
    }
}

TEST(DocFinalIndex, LaterDirectOccurrenceWins) {
    const std::string first = "%x\n5 0 obj (old) endobj\n";
    const std::string second = "5 0 obj (new) endobj\n";
    loaded_doc d(first + second);
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.nums(), std::vector<std::int64_t>{5});
    // The second text starts right where the first ends, so its header position is the first's
    // size.
    EXPECT_EQ(d.find(5)->hdr_pos, static_cast<std::int64_t>(first.size()));
}

// 8388607 is the largest number kept. An object with a larger one is left out without failing the
// load, as long as another object remains.
TEST(DocFinalIndex, NumberLimit) {
    loaded_doc d("%x\n8388608 0 obj 1 endobj\n8388607 0 obj 2 endobj\n3 0 obj 3 endobj\n");
    ASSERT_EQ(d.rc, 0);
    // The numbers come in file order, not sorted: 8388607 stands before 3.
    EXPECT_EQ(d.nums(), (std::vector<std::int64_t>{8388607, 3}));
    EXPECT_EQ(d.doc.max_num, 8388607);
    loaded_doc only_big("%x\n8388608 0 obj 1 endobj\n");
    EXPECT_EQ(only_big.rc, -1);
    // With its only object left out, the file gives the same error as one with no objects. The
    // three escaped bytes are an em dash in UTF-8.
    EXPECT_EQ(only_big.error(), "no PDF objects found \xE2\x80\x94 not a PDF: " + only_big.path);
}

TEST(DocLoad, FileWithoutPdfHeaderLoads) {
    // There is no trailer either, so the page tree has to be reached from the objects themselves.
    loaded_doc d("1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj "
                 "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj 3 0 obj << /Type /Page >> endobj");
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.pages(), std::vector<std::int64_t>{3});
}

TEST(DocLoad, Failures) {
    document doc;
    EXPECT_EQ(doc_load(nullptr, &doc), -1);
    EXPECT_STREQ(last_error(), "NULL path argument");
    // A failed load still leaves the record with its "none" values, so callers can read these
    // fields.
    EXPECT_EQ(doc.root_num, -1);
    EXPECT_EQ(doc.catalog_num, -1);

    const std::string missing = (test::temp_dir() / "missing.pdf").string();
    EXPECT_EQ(doc_load(missing.c_str(), &doc), -1);
    EXPECT_EQ(std::string(last_error()), "cannot open " + missing);

    loaded_doc empty("", "empty.pdf");
    EXPECT_EQ(empty.rc, -1);
    EXPECT_EQ(empty.error(), "empty input file: " + empty.path);

    // The keywords alone are not enough: no object number and generation stand before "obj".
    loaded_doc text("just some text with obj and endobj in it\n", "text.pdf");
    EXPECT_EQ(text.rc, -1);
    EXPECT_EQ(text.error(), "no PDF objects found \xE2\x80\x94 not a PDF: " + text.path);

    // Encryption is checked after the scan: no objects wins over Encrypt.
    loaded_doc enc_empty("trailer << /Encrypt 5 0 R >>\nxref\ntrailer << /Encrypt 5 0 R >>\nstartxref\n29\n",
                         "enc-empty.pdf");
    EXPECT_EQ(enc_empty.rc, -1);
    EXPECT_EQ(enc_empty.error(), "no PDF objects found \xE2\x80\x94 not a PDF: " + enc_empty.path);

    // This file has real objects, so the load gets as far as the encryption check and fails there.
    loaded_doc enc(pdf_builder::simple_pages({"x"}).trailer_extra("/Encrypt 5 0 R").build(), "enc.pdf");
    EXPECT_EQ(enc.rc, -1);
    EXPECT_EQ(enc.error(), "encrypted PDFs are not supported: " + enc.path);
    // A load that fails after reading the file must not leave its bytes in the record.
    EXPECT_EQ(enc.doc.data, nullptr);

    // A directory opens but cannot be read. Seeking to its end gives a huge
    // size on ext4, fails on tmpfs and gives 0 under /proc.
    std::vector<std::string> dirs = {test::temp_dir().string()};
    // The calls that take an error code do not throw, so a system without /proc or /dev/shm just
    // tests fewer directories.
    std::error_code ec;
    if (std::filesystem::is_directory("/proc", ec)) dirs.push_back("/proc");
    // The process id keeps test runs at the same time from using one directory name.
    const auto shm = std::filesystem::path("/dev/shm") / ("lectern-dir-" + std::to_string(::getpid()));
    if (std::filesystem::create_directory(shm, ec)) dirs.push_back(shm.string());
    for (const std::string& dir : dirs) {
        EXPECT_EQ(doc_load(dir.c_str(), &doc), -1) << dir;
        // The message has to be the same whichever way the size query of that file system turns
        // out.
        EXPECT_EQ(std::string(last_error()), "read error on " + dir);
    }
    std::filesystem::remove(shm, ec);
}

// Only a regular file is read, and opening never waits: a FIFO without a
// writer would block an open for reading for ever. A FIFO and a device are
// refused as a directory is; a socket cannot be opened at all. A memfd's
// /proc path (how content reaches the library) and a link to a file are
// read.
TEST(DocLoad, OnlyRegularFilesAreRead) {
    const std::string good = pdf_builder::simple_pages({"BT /F1 12 Tf 72 700 Td (x) Tj ET"}).build();
    const std::filesystem::path dir = test::temp_dir();
    const std::string fifo = (dir / "fifo.pdf").string();
    // No writer is ever opened for this FIFO, which is what would make a plain blocking open wait.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sock = (dir / "s.pdf").string();
    const int sfd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sfd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path is a fixed array. The strict comparison leaves room for the closing null byte,
    // which the zeroed addr already holds after the copied path.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::copy(sock.begin(), sock.end(), addr.sun_path);
    // Binding creates the socket's file, so the path exists and the load fails at opening, not
    // because nothing is there.
    ASSERT_EQ(bind(sfd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    const int mfd = memfd_create("doc-load", 0);
    ASSERT_GE(mfd, 0);
    // The write leaves this descriptor's offset at the end. Opening the /proc path gives a new
    // offset at 0, so the loader can still read from the first byte.
    ASSERT_EQ(write(mfd, good.data(), good.size()), static_cast<ssize_t>(good.size()));
    // The path names a descriptor of this process, so mfd has to stay open until the loads below
    // are done.
    const std::string memfd = "/proc/self/fd/" + std::to_string(mfd);
    const std::string link = (dir / "link.pdf").string();
    std::filesystem::create_symlink(test::temp_file("target.pdf", good), link);

    alarm(30);  // a blocking open fails the test rather than hanging it
    const struct {
        std::string path, error;
    } refused[] = {
        {fifo, "read error on " + fifo},
        {"/dev/null", "read error on /dev/null"},
        {sock, "cannot open " + sock},
    };
    for (const auto& r : refused) {
        document doc;
        EXPECT_EQ(doc_load(r.path.c_str(), &doc), -1) << r.path;
        EXPECT_EQ(std::string(last_error()), r.error);
    }
    // Cancels the pending alarm, which would otherwise end the process during a later test.
    alarm(0);
    for (const std::string& read : {memfd, link}) {
        // A new record for each path, freed at the end of the round because each successful load
        // fills its own.
        document doc;
        EXPECT_EQ(doc_load(read.c_str(), &doc), 0) << read << ": " << last_error();
        EXPECT_EQ(doc.len, static_cast<std::int64_t>(good.size()));
        doc_free(&doc);
    }
    close(mfd);
    close(sfd);
}

TEST(DocLoad, DocFreeTwiceIsHarmless) {
    loaded_doc d(pdf_builder::simple_pages({"a", "b"}).build());
    ASSERT_EQ(d.rc, 0);
    // The first call has to clear the pointers and counts as well as release the memory, or the
    // second would release it again.
    doc_free(&d.doc);
    doc_free(&d.doc);
    EXPECT_EQ(d.doc.data, nullptr);
    EXPECT_EQ(d.doc.objs.items, nullptr);
    EXPECT_EQ(d.doc.pages.items, nullptr);
    EXPECT_EQ(d.doc.blocks.ptrs, nullptr);
    EXPECT_EQ(d.doc.objs.count, 0);
}

}  // namespace
}  // namespace lectern

namespace lectern {
namespace {

// The record's promises about every direct entry of a loaded document.
void expect_sound_index(const loaded_doc& d, const std::string& what) {
    // The ASSERT macros return from this function only, so a failure here is recorded but the
    // calling test runs on.
    const document& doc = d.doc;
    std::int64_t max_num = 0;
    for (std::int32_t i = 0; i < doc.objs.count; ++i) {
        const obj_entry& e = doc.objs.items[i];
        ASSERT_GE(e.num, 1) << what;
        ASSERT_LE(e.num, kMaxObjectNumber) << what;
        // Looking the number up must lead back to this same entry; a second entry with the number
        // would make one of the two fail.
        ASSERT_EQ(d.find(e.num), &e) << what << ": duplicate number " << e.num;
        max_num = std::max(max_num, e.num);
        // A compressed entry is described by its own bytes and length, so the file offsets checked
        // below do not apply to it.
        if (e.in_objstm) {
            ASSERT_NE(e.bytes, nullptr) << what;
            ASSERT_GE(e.bytes_len, 1) << what;
            ASSERT_LE(e.bytes_len, 1048576) << what;
            continue;
        }
        ASSERT_GE(e.hdr_pos, 0) << what;
        ASSERT_LT(e.hdr_pos, doc.len) << what;
        // Only an upper bound: an entry without an endobj position would pass here with -1.
        ASSERT_LT(e.endobj_pos, doc.len) << what;
        if (e.has_stream) {
            // The parts of a stream object stand in file order. data_pos may equal data_end, which
            // is empty data, and endobj may follow at once.
            ASSERT_LT(e.dict_pos, e.stream_pos) << what;
            ASSERT_LT(e.stream_pos, e.data_pos) << what;
            ASSERT_LE(e.data_pos, e.data_end) << what;
            ASSERT_LE(e.data_end, doc.len) << what;
            ASSERT_GE(e.endobj_pos, e.data_end) << what;
        }
    }
    // max_num must be the exact largest number of the index, compressed entries included, not just
    // an upper bound.
    ASSERT_EQ(doc.max_num, max_num) << what;
    // Damage may cut references, but a page that is listed must still have its entry.
    for (std::int32_t i = 0; i < doc.pages.count; ++i) ASSERT_NE(d.find(doc.pages.items[i].num), nullptr) << what;
}

TEST(DocLoad, DamagedFilesGiveAResult) {
    // The header "11 0 12 5 " fills the 10 bytes before First, "(one)" takes the next 5, and
    // object 12 starts at offset 5. Object 12 is a second Pages node, so damage can also lead into
    // a page tree held in an object stream.
    const std::string objstm = "11 0 12 5 (one)<< /Type /Pages /Kids [10 0 R] >>";
    const std::string base = pdf_builder::simple_pages({"first", "second"})
                                 .flate_stream(30, "/Type /ObjStm /N 2 /First 10", objstm)
                                 .stream(31, "/Type /ObjStm /N 1 /First 4", "13 0 (x)")
                                 .build();
    // The fixed seed makes a failing round repeat with the same edits.
    std::mt19937 rng(99);
    const char noise[] = "<>()[]/\\ \n\r0123456789Robjendstreamxref%";
    for (int round = 0; round < 1500; ++round) {
        std::string f = base;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits; ++k) {
            const std::size_t at = rng() % f.size();
            // One edit overwrites a byte, removes up to 40, copies up to 60 from elsewhere in the
            // file to this place, or cuts the file after this byte.
            switch (rng() % 4) {
                // sizeof counts the closing null byte of noise, and the 1 taken off keeps it out
                // of the choice.
                case 0: f[at] = noise[rng() % (sizeof noise - 1)]; break;
                case 1: f.erase(at, 1 + rng() % 40); break;
                case 2: f.insert(at, f.substr(rng() % f.size(), 1 + rng() % 60)); break;
                default: f.resize(at + 1); break;
            }
            // An erase can take the last bytes. The next edit needs a size above 0 for its
            // remainder, and an empty file would test only the empty-file error.
            if (f.empty()) f = "x";
        }
        loaded_doc d(f, "damaged.pdf");
        ASSERT_TRUE(d.rc == 0 || d.rc == -1);
        // Damage may end in either result, but a load that fails must give a message and hold no
        // data.
        if (d.rc == 0) {
            expect_sound_index(d, "round " + std::to_string(round));
        } else {
            ASSERT_NE(d.error(), "") << round;
            ASSERT_EQ(d.doc.data, nullptr) << round;
        }
    }
}

}  // namespace
}  // namespace lectern
