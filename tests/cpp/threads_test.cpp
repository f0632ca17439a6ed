// One document, from a path and from memory, shared by eight threads that
// call every member at once: each thread gets what a lone caller gets, its
// failures included, with no message of another thread's.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "c_oracle.h"
#include "lectern.hpp"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using lectern::test::outcome;

// What one round of calls gives, as text, to compare rounds by.
std::vector<outcome> round_of(const lectern::document& doc) {
    std::vector<outcome> r;
    r.push_back(lectern::test::cpp([&] { return doc.text(); }));
    for (int p = 0; p <= doc.page_count() + 1; ++p) r.push_back(lectern::test::cpp([&] { return doc.page(p); }));
    for (const std::string& page : doc.pages()) r.push_back({true, page});
    for (const char* term : {"the", "form feed", "zzzz"})
        r.push_back(lectern::test::cpp([&] { return lectern::test::json_of(doc.search(term)); }));
    return r;
}

TEST(CppThreads, EightThreadsShareADocument) {
    const fs::path fx = lectern::test::fixtures_dir();
    const std::string sample = (fs::path(LECTERN_SOURCE_DIR) / "samples" / "lectern-sample.pdf").string();
    const std::string bytes = lectern::test::slurp(fx / "cairo-type0-objstm.pdf");
    const lectern::document docs[] = {
        lectern::document{sample},
        lectern::document{fx / "reportlab-std14-flate.pdf"},
        lectern::document::from_memory(std::as_bytes(std::span(bytes))),
    };
    std::vector<std::vector<outcome>> expected;
    for (const lectern::document& doc : docs) expected.push_back(round_of(doc));
    // Each round holds failures (the pages before the first and after the
    // last), whose messages must stay each thread's own.
    for (const std::vector<outcome>& e : expected) ASSERT_EQ(e[1], (outcome{false, "page number must be >= 1 (got 0)"}));

    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    std::atomic<int> mismatches{0};
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            // Each thread takes the documents in its own order.
            for (int i = 0; i < kRounds * 3; ++i) {
                const std::size_t d = static_cast<std::size_t>(i + t) % 3;
                if (round_of(docs[d]) != expected[d]) mismatches.fetch_add(1);
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
