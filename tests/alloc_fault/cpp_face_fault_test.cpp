// The C++ face with memory running out: the k-th allocation of a call
// fails, for every k the call reaches (or an even spread of them). The call
// returns, or throws lectern::error whose kind is its message's
// (out_of_memory for "out of memory", read for the file's bytes not
// fitting), or std::bad_alloc from the face's own copies. Each call meets
// "out of memory" for some k. Whatever a call returns is its normal result,
// as for the C functions (alloc_fault_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "fault_alloc.h"
#include "lectern.hpp"
#include "test_files.h"

namespace {

namespace fault = lectern::test::fault;

constexpr std::int64_t kMaxCases = 200;

struct face_call {
    const char* name;
    std::function<std::string()> run;
};

std::string path() { return (lectern::test::fixtures_dir() / "reportlab-std14-flate-objstm.pdf").string(); }

const lectern::document& opened() {
    static const lectern::document doc{path()};
    return doc;
}

std::string json_of(const lectern::search_result& r) {
    std::string s = r.found ? "found" : "none";
    for (int p : r.pages) s += " " + std::to_string(p);
    return s + " / " + std::to_string(r.count);
}

const face_call kCalls[] = {
    {"open", [] { return std::to_string(lectern::document{path()}.page_count()); }},
    {"text", [] { return opened().text(); }},
    {"page", [] { return opened().page(2); }},
    {"search", [] { return json_of(opened().search("heading")); }},
};

TEST(AllocFaultCpp, FailuresAreThrownWithTheirKind) {
    for (const face_call& c : kCalls) {
        SCOPED_TRACE(c.name);
        lectern_cleanup();
        const std::string normal = c.run();
        lectern_cleanup();
        fault::arm(0);
        c.run();
        const std::int64_t total = fault::disarm().allocations;
        ASSERT_GT(total, 0);
        const std::int64_t step = total > kMaxCases ? total / kMaxCases : 1;
        int out_of_memory = 0;
        for (std::int64_t k = 1; k <= total; k += step) {
            lectern_cleanup();
            std::string got;
            std::string thrown;
            fault::arm(k);
            try {
                got = c.run();
            } catch (const lectern::error& e) {
                thrown = e.what();
                EXPECT_EQ(e.kind(), lectern::kind_of(e.what())) << "k=" << k;
                if (e.kind() == lectern::error_kind::out_of_memory) ++out_of_memory;
                else EXPECT_EQ(e.kind(), lectern::error_kind::read) << "k=" << k << ": " << e.what();
            } catch (const std::bad_alloc&) {
                thrown = "bad_alloc";
            }
            fault::disarm();
            if (thrown.empty()) EXPECT_EQ(got, normal) << "k=" << k;
        }
        EXPECT_GT(out_of_memory, 0);
    }
    lectern_cleanup();
}

}  // namespace
