// Allocation faults at the C entry points: the k-th heap allocation of a
// call fails, alone or with all after it, for every k the call reaches (or
// an even spread of them when it makes many). The call must still end well:
// with exactly the normal result, or with its failure value and "out of
// memory", never a shorter text or fewer hits reported as a success and
// never a message that blames the file. The file's own bytes failing to fit
// is the loader's "read error on". Each
// case runs with nothing kept and again on the document the thread kept
// from the call before. The next call, with memory back and nothing
// released in between, gives the normal result, and nothing the calls
// allocated outlives lectern_cleanup.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_alloc.h"
#include "filters/filter_chain.h"
#include "lectern.h"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

namespace fault = lectern::test::fault;
using lectern::test::fixtures_dir;
using lectern::test::pdf_builder;
using lectern::test::slurp;
using lectern::test::temp_dir;

// Calls making more allocations than this are tried at this many k, spread
// evenly from the first allocation to the last.
constexpr std::int64_t kMaxCases = 200;

constexpr const char* kEmptyAnswer = "{\"found\":false,\"pages\":[],\"count\":0}";

std::string hex_of(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// Two pages that show their text through one Form XObject, whose own
// resources name a font with a ToUnicode map; the map passes two filter
// stages, and one content stream is compressed.
std::string forms_file() {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "2 beginbfchar <41> <00C5> <42> <0042> endbfchar\n"
        "1 beginbfrange <61> <7A> <0061> endbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    pdf_builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R 12 0 R] /Count 2 >>");
    b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 4 0 R >>");
    b.stream(4, "/Filter [/ASCIIHexDecode /FlateDecode]", hex_of(lectern::test::zlib_compress(cmap)) + ">");
    b.flate_stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 600 800] /Resources << /Font << /F1 3 0 R >> >>",
                   "BT /F1 12 Tf 72 700 Td (AB form text) Tj ET");
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                             "/Resources << /XObject << /X1 5 0 R >> >> /Contents ";
    b.object(10, page + "11 0 R >>");
    b.flate_stream(11, "", "/X1 Do");
    b.object(12, page + "13 0 R >>");
    b.stream(13, "", "q /X1 Do Q");
    b.root(1);
    return b.write(temp_dir() / "forms.pdf");
}

// Enough pages that the object index and the page list grow past their
// first capacities (128 entries, 64 pages). Only the calls that read one
// page take it: each page costs a 1 MiB text buffer, and the loader is the
// same for all calls.
std::string many_pages_file() {
    std::vector<std::string> pages;
    for (int i = 1; i <= 70; ++i) pages.push_back("BT /F1 12 Tf 72 700 Td (page " + std::to_string(i) + ") Tj ET");
    return pdf_builder::simple_pages(pages).write(temp_dir() / "many-pages.pdf");
}

struct fixture {
    const char* name;
    std::string (*path)();
    int page;          // the page lectern_extract_page asks for
    const char* term;  // what lectern_search looks for
    const char* refusal = "";  // how every call fails normally; "" for none
    bool one_page_calls = false;  // only lectern_page_count and lectern_extract_page
};

std::string checked_in(const char* name) { return (fixtures_dir() / name).string(); }

const fixture kFixtures[] = {
    {"plain", [] { return checked_in("reportlab-std14.pdf"); }, 3, "second line"},
    {"objstm", [] { return checked_in("reportlab-std14-flate-objstm.pdf"); }, 2, "heading"},
    {"type0", [] { return checked_in("cairo-type0.pdf"); }, 1, "DejaVu"},
    {"type1", [] { return checked_in("ps2pdf-type1.pdf"); }, 2, "embedded"},
    {"truetype", [] { return checked_in("reportlab-truetype.pdf"); }, 1, "Москва"},
    {"ligatures", [] { return checked_in("fonts_gs_ligatures.pdf"); }, 1, "filledflow"},
    {"forms", forms_file, 2, "formtext"},
    {"many_pages", many_pages_file, 70, "", "", true},
    {"missing", [] { return (temp_dir() / "missing.pdf").string(); }, 1, "x", "cannot open"},
    {"encrypted", [] { return checked_in("reportlab-std14-rc4.pdf"); }, 1, "report", "encrypted PDFs"},
};

// What a call gave back, in one shape for all entry points.
struct outcome {
    bool ok = false;    // not the call's failure value
    std::string value;  // the text, the file written, the answer or the count
    std::string error;  // lectern_last_error() after the call
    bool operator==(const outcome&) const = default;
};

// Which allocations of a call fail: the at-th (none for 0), and with
// and_after every later one as well.
struct plan {
    std::int64_t at = 0;
    bool and_after = false;
};

template <typename F>
auto faulted(plan k, fault::tally* t, F&& f) {
    fault::arm(k.at, k.and_after);
    auto r = f();
    *t = fault::disarm();
    return r;
}

struct call {
    const char* name;
    std::string failure;  // the value of the failure result
    outcome (*run)(const fixture& fx, const std::string& path, plan k, fault::tally* t);
};

outcome text_outcome(const char* text) {
    return {text != nullptr, text ? text : "", lectern_last_error()};
}

const call kCalls[] = {
    {"page_count", "-1",
     [](const fixture&, const std::string& path, plan k, fault::tally* t) {
         const int n = faulted(k, t, [&] { return lectern_page_count(path.c_str()); });
         return outcome{n >= 0, std::to_string(n), lectern_last_error()};
     }},
    {"extract_all", "",
     [](const fixture&, const std::string& path, plan k, fault::tally* t) {
         return text_outcome(faulted(k, t, [&] { return lectern_extract_all(path.c_str()); }));
     }},
    {"extract_page", "",
     [](const fixture& fx, const std::string& path, plan k, fault::tally* t) {
         return text_outcome(faulted(k, t, [&] { return lectern_extract_page(path.c_str(), fx.page); }));
     }},
    {"to_file", "",
     [](const fixture& fx, const std::string& path, plan k, fault::tally* t) {
         const std::string out = (temp_dir() / (std::string("out-") + fx.name + ".txt")).string();
         std::remove(out.c_str());
         const int r = faulted(k, t, [&] { return lectern_to_file(path.c_str(), out.c_str()); });
         return outcome{r == 1, r == 1 ? slurp(out) : "", lectern_last_error()};
     }},
    // The search has no failure value of its own: it is the empty answer
    // with a message.
    {"search", kEmptyAnswer,
     [](const fixture& fx, const std::string& path, plan k, fault::tally* t) {
         const char* a = faulted(k, t, [&] { return lectern_search(path.c_str(), fx.term); });
         const std::string error = lectern_last_error();
         return outcome{error.empty(), a, error};
     }},
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// The page numbers of a search answer in its exact form, or false.
bool answer_pages(const std::string& a, std::vector<long>* pages) {
    pages->clear();
    if (a == kEmptyAnswer) return true;
    const std::string head = "{\"found\":true,\"pages\":[";
    if (a.compare(0, head.size(), head) != 0) return false;
    std::size_t i = head.size();
    for (;;) {
        std::size_t used = 0;
        long v = 0;
        try {
            v = std::stol(a.substr(i), &used);
        } catch (...) {
            return false;
        }
        pages->push_back(v);
        i += used;
        if (i < a.size() && a[i] == ',') {
            ++i;
            continue;
        }
        break;
    }
    return a.substr(i) == "],\"count\":" + std::to_string(pages->size()) + "}";
}

// Judges the outcome of a call whose allocation failed: the normal outcome,
// or the call's failure value with "out of memory" (the loader's "read error
// on" when the file's own bytes could not be had).
void expect_survived(const call& c, const std::string& path, const outcome& normal, const outcome& got,
                     const fault::tally& t) {
    if (got == normal) return;
    EXPECT_FALSE(got.ok) << "a success with another answer: " << got.value;
    EXPECT_EQ(got.value, c.failure);
    const std::string unreadable = "read error on " + path;
    if (got.error == unreadable)
        EXPECT_EQ(t.failed_size, std::filesystem::file_size(path)) << "read error when not the file's bytes failed";
    else
        EXPECT_EQ(got.error, "out of memory");
}

// Every k up to n, or kMaxCases of them spread evenly over 1..n.
std::vector<std::int64_t> fault_points(std::int64_t n) {
    std::vector<std::int64_t> ks;
    if (n <= kMaxCases) {
        for (std::int64_t k = 1; k <= n; ++k) ks.push_back(k);
        return ks;
    }
    for (std::int64_t i = 0; i < kMaxCases; ++i) ks.push_back(1 + i * (n - 1) / (kMaxCases - 1));
    return ks;
}

struct param {
    const fixture* fx;
    const call* c;
};

class AllocFault : public ::testing::TestWithParam<param> {};

TEST_P(AllocFault, EveryAllocationMayFail) {
    const fixture& fx = *GetParam().fx;
    const call& c = *GetParam().c;
    const std::string path = fx.path();

    lectern_cleanup();
    fault::tally t;
    const outcome normal = c.run(fx, path, {}, &t);
    const std::int64_t n = t.allocations;
    EXPECT_EQ(normal.ok, fx.refusal[0] == '\0') << normal.error;
    EXPECT_EQ(normal.error.rfind(fx.refusal, 0), 0u) << normal.error;
    EXPECT_TRUE(valid_utf8(normal.value));
    if (c.name == std::string("search")) {
        std::vector<long> pages;
        EXPECT_TRUE(answer_pages(normal.value, &pages)) << normal.value;
    }

    // A call on a document the thread kept from the call before makes
    // fewer allocations of its own.
    c.run(fx, path, {}, &t);
    c.run(fx, path, {}, &t);
    const std::int64_t n_kept = t.allocations;

    // Each point fails alone, and then as the start of memory running out;
    // once with nothing kept and once on the kept document. The next call,
    // with nothing released in between, must see no trace of the fault.
    int cases = 0;
    for (const bool on_kept : {false, true}) {
        for (const std::int64_t at : fault_points(on_kept ? n_kept : n)) {
            for (const bool and_after : {false, true}) {
                SCOPED_TRACE("allocation " + std::to_string(at) + (and_after ? " and all after it" : "") +
                             " of " + std::to_string(on_kept ? n_kept : n) + " fail" +
                             (on_kept ? ", document kept" : ""));
                ++cases;
                lectern_cleanup();
                std::int64_t net = 0;  // blocks the library took in the calls and kept
                if (on_kept) {
                    c.run(fx, path, {}, &t);
                    net += t.net_blocks;
                }
                const outcome got = c.run(fx, path, {at, and_after}, &t);
                net += t.net_blocks;
                EXPECT_TRUE(t.failed) << "the call made fewer allocations than before";
                expect_survived(c, path, normal, got, t);

                lectern_init();  // the message of a failure would outlast a success
                const outcome again = c.run(fx, path, {}, &t);
                net += t.net_blocks;
                EXPECT_EQ(again, normal) << "the next call differs";
                const std::int64_t live = fault::live_blocks();
                lectern_cleanup();
                EXPECT_EQ(net, live - fault::live_blocks()) << "blocks left behind";
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    lectern_cleanup();
    std::printf("[ cases    ] %s on %s: %lld allocations, %d cases\n", c.name, fx.name,
                static_cast<long long>(n), cases);
}

std::vector<param> all_params() {
    std::vector<param> ps;
    for (const fixture& fx : kFixtures)
        for (const call& c : kCalls)
            if (!fx.one_page_calls || c.name == std::string("page_count") || c.name == std::string("extract_page"))
                ps.push_back({&fx, &c});
    return ps;
}

INSTANTIATE_TEST_SUITE_P(Calls, AllocFault, ::testing::ValuesIn(all_params()),
                         [](const ::testing::TestParamInfo<param>& info) {
                             return std::string(info.param.fx->name) + "_" + info.param.c->name;
                         });

// Every stage of the filter chain tells memory running out (-1) from data it
// cannot decode (0), whichever of its allocations fails, and leaves nothing
// allocated; a font read from a stream relies on it.
TEST(AllocFaultFilters, StagesTellRunningOutOfMemory) {
    const std::string flate = lectern::test::zlib_compress("text inflated from a stream");
    const struct {
        std::string list, raw;
    } rows[] = {
        {"FlateDecode ", flate},
        {"LZWDecode ", "\x80\x10\x48\x50\x10"},  // clear, A, B, end of data
        {"ASCIIHexDecode ", "68 65 78 2>"},
        {"ASCII85Decode ", "87cURD]i,\"Ebo80~>"},
        {"RunLengthDecode ", std::string("\x02" "abc" "\xFD" "z" "\x80", 7)},
        {"ASCIIHexDecode FlateDecode ", hex_of(flate) + ">"},
    };
    for (const auto& r : rows) {
        auto run = [&r](plan k, fault::tally* t, std::string* text) {
            std::uint8_t* out = nullptr;
            std::int64_t len = 0;
            const auto* raw = reinterpret_cast<const std::uint8_t*>(r.raw.data());
            const auto n = static_cast<std::int64_t>(r.raw.size());
            const int rc = faulted(k, t, [&] {
                return lectern::run_filter_chain(r.list.data(), static_cast<std::int64_t>(r.list.size()), raw, n,
                                                 &out, &len);
            });
            if (rc == 1) *text = std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(len));
            if (rc == 1) std::free(out);
            return rc;
        };
        fault::tally t;
        std::string normal;
        ASSERT_EQ(run({}, &t, &normal), 1) << r.list;
        EXPECT_FALSE(normal.empty()) << r.list;
        const std::int64_t n = t.allocations;
        for (std::int64_t at = 1; at <= n; ++at)
            for (const bool and_after : {false, true}) {
                std::string text;
                EXPECT_EQ(run({at, and_after}, &t, &text), -1) << r.list << "allocation " << at;
                EXPECT_EQ(t.net_blocks, 0) << r.list << "allocation " << at;
            }
    }
}

// The state functions allocate nothing, so no fault can reach them.
TEST(AllocFaultState, StateCallsAllocateNothing) {
    fault::arm(1);
    const int init = lectern_init();
    const std::string error = lectern_last_error();
    lectern_cleanup();
    const fault::tally t = fault::disarm();
    EXPECT_EQ(init, 1);
    EXPECT_EQ(error, "");
    EXPECT_EQ(t.allocations, 0);
}

}  // namespace
