/*
 * Feeds single stream objects to decode_stream and compares the return code, the bytes and the
 * state of the output buffer with what is expected. For the hand-made cases, make_stream builds a
 * small PDF and works out the index entry by text search, and decode runs the library on it,
 * copies the output and frees the buffer. Inputs that must be refused are passed to decode_stream
 * directly, with a buffer owned by the test, to show that it is left alone. The last test loads
 * fixture files through doc_load and find_obj instead, and checks lengths and checksums against a
 * manifest.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "doc/decode_stream.h"
#include "doc/lookup.h"
#include "load/load.h"
#include "pdf_builder.h"

namespace lectern {
namespace {

// A file with one stream object 4, and its index entry found by hand.
struct stream_file {
    std::string bytes;
    // Its positions are offsets into bytes, not pointers, so the struct can be copied and returned
    // freely.
    obj_entry e;
};

// The positions come from the first match after the object's header, so dict must not contain "<<"
// ahead of its own start, nor "stream" with a line feed, and neither dict nor data may contain
// "endobj".
stream_file make_stream(const std::string& dict, const std::string& data) {
    stream_file f;
    f.bytes = test::pdf_builder().stream(4, dict, data).build();
    const std::size_t hdr = f.bytes.find("4 0 obj");
    f.e.num = 4;
    f.e.hdr_pos = static_cast<std::int64_t>(hdr);
    f.e.dict_pos = static_cast<std::int64_t>(f.bytes.find("<<", hdr));
    f.e.stream_pos = static_cast<std::int64_t>(f.bytes.find("stream\n", hdr));
    // The keyword and its line feed take 7 bytes.
    f.e.data_pos = f.e.stream_pos + 7;
    // The end is exclusive and comes from the size of data, not from a /Length, so a test can
    // leave that key out or give any value.
    f.e.data_end = f.e.data_pos + static_cast<std::int64_t>(data.size());
    f.e.endobj_pos = static_cast<std::int64_t>(f.bytes.find("endobj", hdr));
    f.e.has_stream = 1;
    return f;
}

struct result {
    int rc;
    std::string out;
    // A copy of the struct made before the buffer was freed: len and cap can still be read, but
    // data must not be followed.
    decbuf buf;
};

result decode(const stream_file& f) {
    decbuf out;
    const int rc = decode_stream(reinterpret_cast<const std::uint8_t*>(f.bytes.data()),
                                 static_cast<std::int64_t>(f.bytes.size()), f.e, &out);
    // The length is passed on, so zero bytes in the output survive, and the copy is made before
    // decbuf_free below.
    result r{rc, out.data ? std::string(reinterpret_cast<char*>(out.data), out.len) : "", out};
    if (rc) {
        // A successful result has a zero byte just past len, which is not counted in len.
        EXPECT_EQ(out.data[out.len], 0);
    } else {
        EXPECT_EQ(out.data, nullptr);
    }
    decbuf_free(&out);
    return r;
}

std::string hex_of(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
        h += ' ';
    }
    return h + ">";
}

TEST(DecodeStream, FilterEntries) {
    const std::string text = "BT /F1 12 Tf 72 720 Td (Hello) Tj ET";
    const std::string z = test::zlib_compress(text);
    // The two lengths probe different limits. The name of 224 characters stands alone and is
    // ignored, so the data stays "plain". The one of 220 is followed by /ASCIIHexDecode, which no
    // longer fits, and by the shorter /RL, which does: only the run-length filter is applied, and
    // the bytes 01 x y give "xy".
    const std::string long_name(224, 'X');
    const std::string name_220(220, 'Y');
    // Rows 9 and 17 get their data by index further down, so a row inserted before them means
    // changing those indexes. For the row with references, the hex digits give 02 61 62 63 FE 78:
    // run length 02 copies three bytes, "abc", and FE repeats the next one 257 - 254 = 3 times,
    // "xxx".
    struct row {
        const char* name;
        std::string dict;
        std::string data;
        int rc;
        std::string out;
    } rows[] = {
        {"no Filter", "", "plain", 1, "plain"},
        {"empty array", "/Filter []", "plain", 1, "plain"},
        {"indirect Filter", "/Filter 7 0 R", "plain", 1, "plain"},
        {"null Filter", "/Filter null", "plain", 1, "plain"},
        {"unknown names only", "/Filter [/Crypt /Foo]", "plain", 1, "plain"},
        {"one name", "/Filter /FlateDecode", z, 1, text},
        {"one name, no space", "/Filter/FlateDecode", z, 1, text},
        {"abbreviation", "/Filter /Fl", z, 1, text},
        {"array of one", "/Filter [/FlateDecode]", z, 1, text},
        {"base-85 then DEFLATE", "/Filter [/ASCII85Decode /FlateDecode]", "", 1, text},
        {"references and numbers in the array", "/Filter [ /AHx 3 0 R /RL ]", "02616263FE78>", 1, "abcxxx"},
        {"the first ] ends the array, a nested one's too", "/Filter [[/Foo] /AHx]", "6869>", 1, "6869>"},
        {"name too long", "/Filter /" + long_name, "plain", 1, "plain"},
        {"name that would overflow the list is skipped", "/Filter [/" + name_220 + " /ASCIIHexDecode /RL]",
         "\x01xy", 1, "xy"},
        {"Filter after DecodeParms", "/DecodeParms << /Predictor 12 >> /Filter /AHx", "6869>", 1, "hi"},
        {"FilterX is another key", "/FilterX /AHx", "6869>", 1, "6869>"},
        {"DEFLATE cut short", "/Filter /FlateDecode", z.substr(0, z.size() - 8), 0, ""},
        {"LZW output far longer than its input", "/Filter /LZW", "", 1, ""},
    };
    // Base-85 of the compressed bytes, built here.
    std::string a85;
    {
        std::string src = z;
        std::size_t i = 0;
        // Four bytes form one big-endian number, written as five base-85 digits. The loop fills
        // them from the last, as v % 85 is the lowest digit. Four zero bytes come out as "!!!!!",
        // since the short form "z" is not used.
        for (; i + 4 <= src.size(); i += 4) {
            std::uint32_t v = (static_cast<std::uint8_t>(src[i]) << 24) | (static_cast<std::uint8_t>(src[i + 1]) << 16) |
                              (static_cast<std::uint8_t>(src[i + 2]) << 8) | static_cast<std::uint8_t>(src[i + 3]);
            char g[5];
            for (int k = 4; k >= 0; --k) {
                g[k] = static_cast<char>('!' + v % 85);
                v /= 85;
            }
            a85.append(g, 5);
        }
        // One to three bytes may be left. They are padded with zeros to four, and only rest + 1
        // characters are kept: two bytes give three characters, from which a decoder can tell how
        // many bytes were meant.
        if (i < src.size()) {
            std::uint32_t v = 0;
            const std::size_t rest = src.size() - i;
            for (std::size_t k = 0; k < 4; ++k)
                v = (v << 8) | (k < rest ? static_cast<std::uint8_t>(src[i + k]) : 0);
            char g[5];
            for (int k = 4; k >= 0; --k) {
                g[k] = static_cast<char>('!' + v % 85);
                v /= 85;
            }
            a85.append(g, rest + 1);
        }
        a85 += "~>";
    }
    rows[9].data = a85;
    // An LZW stream whose runs need more than n * 8 + 1024 bytes: codes 'a',
    // 258, 259, ... make ever longer runs of 'a'.
    {
        // One character for each bit, highest bit of a code first, packed into bytes at the end.
        std::string bits;
        auto put = [&](int code, int width) {
            for (int i = width - 1; i >= 0; --i) bits.push_back(((code >> i) & 1) ? '1' : '0');
        };
        put('a', 9);
        int width = 9;
        std::size_t runs = 1;
        for (int code = 258; code < 1200; ++code) {
            // The width grows one code early, as LZW in PDF does by default: 510 is still sent in
            // 9 bits, 511 already in 10, and 1023 in 11.
            if (code + 1 >= (1 << width)) ++width;
            put(code, width);
            // Each code is sent just as the decoder is about to define it, and so stands for the
            // previous run and one more 'a': 258 is two long, 259 three. All runs together come to
            // 445096 bytes, from 1170 bytes of input.
            runs += static_cast<std::size_t>(code - 256);
        }
        std::string lzw;
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            std::uint8_t b = 0;
            // Bits missing at the end count as 0. The codes take 9353 bits, so 7 are added, too
            // few to be read as another code.
            for (std::size_t k = 0; k < 8; ++k) b = static_cast<std::uint8_t>((b << 1) | (i + k < bits.size() && bits[i + k] == '1'));
            lzw.push_back(static_cast<char>(b));
        }
        rows[17].data = lzw;
        rows[17].out = std::string(runs, 'a');
    }
    for (const row& r : rows) {
        const result got = decode(make_stream(r.dict, r.data));
        EXPECT_EQ(got.rc, r.rc) << r.name;
        EXPECT_EQ(got.out, r.out) << r.name;
    }
}

TEST(DecodeStream, BadHuffmanCodeAfterGoodBlocksKeepsTheirBytes) {
    // A stored block "good " and a fixed block holding code 286.
    const std::string data = std::string("\x78\x01\x00\x05\x00\xFA\xFFgood ", 12) + "\x03\x1C\x00\x00";
    const result got = decode(make_stream("/Filter /FlateDecode", data));
    EXPECT_EQ(got.rc, 1);
    EXPECT_EQ(got.out, "good ");
}

TEST(DecodeStream, ResultBufferStartsAtOneMiB) {
    const result got = decode(make_stream("/Filter /AHx", "41>"));
    EXPECT_EQ(got.rc, 1);
    EXPECT_EQ(got.out, "A");
    // One byte of output still gets a buffer of 1 MiB. Only cap is read here, as the memory has
    // already been freed.
    EXPECT_EQ(got.buf.cap, 1048576u);
}

TEST(DecodeStream, NothingToDecodeLeavesOutAlone) {
    stream_file f = make_stream("", "data");
    // An array on the stack, so a decoder that freed or grew the caller's buffer would be caught;
    // for the same reason decbuf_free must not be called on it.
    std::uint8_t mine[4] = {1, 2, 3, 0};
    auto untouched = [&](const obj_entry& e, const char* name) {
        decbuf out{mine, 3, 4};
        EXPECT_EQ(decode_stream(reinterpret_cast<const std::uint8_t*>(f.bytes.data()),
                                static_cast<std::int64_t>(f.bytes.size()), e, &out),
                  0)
            << name;
        EXPECT_EQ(out.data, mine) << name;
        EXPECT_EQ(out.len, 3u) << name;
        EXPECT_EQ(out.cap, 4u) << name;
    };
    obj_entry no_stream = f.e;
    // The positions still describe good data, so the flag alone must cause the refusal.
    no_stream.has_stream = 0;
    untouched(no_stream, "no stream");
    obj_entry empty = f.e;
    empty.data_end = empty.data_pos;
    untouched(empty, "empty data");
    obj_entry past_end = f.e;
    // One byte more than the file has, the smallest overrun.
    past_end.data_end = static_cast<std::int64_t>(f.bytes.size()) + 1;
    untouched(past_end, "data past the end of the file");

    // Over 256 MiB of data: refused before anything is read, so the length
    // given for the file may exceed the bytes behind it here.
    obj_entry huge = f.e;
    huge.data_pos = 0;
    // One byte over 256 MiB, which is 268435456. The same number is passed as the file's length,
    // so that the size limit, not the check for data past the end, has to refuse it.
    huge.data_end = 268435457;
    decbuf out{mine, 3, 4};
    EXPECT_EQ(decode_stream(reinterpret_cast<const std::uint8_t*>(f.bytes.data()), huge.data_end, huge, &out), 0);
    EXPECT_EQ(out.data, mine);
    EXPECT_EQ(out.len, 3u);
}

TEST(DecodeStream, FilterWordInsideTheDataIsNotRead) {
    // The key search stops at the stream keyword.
    const result got = decode(make_stream("/Length2 5", "/Filter /AHx 41>"));
    // Had the /Filter in the data been obeyed, the raw bytes would not come back unchanged.
    EXPECT_EQ(got.rc, 1);
    EXPECT_EQ(got.out, "/Filter /AHx 41>");
}

// Every stream of the real-producer fixtures that the library can decode,
// against what qpdf decodes from it (tests/fixtures/streams.txt, made by
// tools/make_filter_fixtures.sh: file, object, length, CRC-32).
TEST(DecodeStream, ProducerStreamsMatchQpdf) {
    const std::filesystem::path dir = std::filesystem::path(LECTERN_SOURCE_DIR) / "tests" / "fixtures";
    std::ifstream manifest(dir / "streams.txt");
    ASSERT_TRUE(manifest) << "tests/fixtures/streams.txt";
    // Frees the document in its destructor, so that an ASSERT that leaves the test early releases
    // it too.
    struct doc_holder {
        document doc;
        int rc = -1;
        ~doc_holder() { doc_free(&doc); }
    };
    std::map<std::string, std::unique_ptr<doc_holder>> docs;
    std::string line;
    int checked = 0;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string file, crc_hex;
        std::int64_t num = 0;
        std::uint64_t want_len = 0;
        row >> file >> num >> want_len >> crc_hex;
        // The first mention of a file inserts an empty pointer, which the next lines fill; later
        // lines for that file reuse the loaded document.
        auto& holder = docs[file];
        if (!holder) {
            holder = std::make_unique<doc_holder>();
            holder->rc = doc_load((dir / file).string().c_str(), &holder->doc);
        }
        ASSERT_EQ(holder->rc, 0) << file;
        const obj_entry* e = find_obj(holder->doc.objs, num);
        ASSERT_NE(e, nullptr) << line;
        decbuf out;
        ASSERT_EQ(decode_stream(holder->doc.data, holder->doc.len, *e, &out), 1) << line;
        EXPECT_EQ(out.len, want_len) << line;
        const auto crc = crc32(0L, out.data, static_cast<uInt>(out.len));
        EXPECT_EQ(crc, std::stoul(crc_hex, nullptr, 16)) << line;
        decbuf_free(&out);
        ++checked;
    }
    // Guards against a manifest that has lost its rows, with which the loop would pass without
    // checking anything.
    EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace lectern
