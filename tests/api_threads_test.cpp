// Sixteen threads calling all eight functions at once, in random order, on
// the same files: each thread sees the results and messages a lone caller
// sees, and the text returned to it stays valid while the others run.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "api_calls.h"
#include "lectern.h"
#include "pdf_builder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using lectern::test::api_call;
using lectern::test::api_op;
using lectern::test::pdf_builder;

std::vector<std::string> thread_test_files() {
    const fs::path fx = lectern::test::fixtures_dir();
    const std::string cat = "<< /Type /Catalog /Pages 2 0 R >>";
    return {
        (fx / "reportlab-std14-flate.pdf").string(),
        (fx / "cairo-type0-objstm.pdf").string(),
        (fx / "ps2pdf-type1.pdf").string(),
        (fx / "fonts_gs_ligatures.pdf").string(),
        (fx / "reportlab-truetype-objstm.pdf").string(),
        (fx / "reportlab-std14-aes256.pdf").string(),
        (fs::path(LECTERN_SOURCE_DIR) / "samples" / "lectern-sample.pdf").string(),
        lectern::test::temp_file("threads-broken.pdf",
                                 pdf_builder().object(1, cat).object(2, "<< /Type /Pages /Kids [7 0 R] >>").root(1).build()),
        lectern::test::temp_file("threads-not-pdf.pdf", "no objects here\n"),
        (lectern::test::temp_dir() / "threads-missing.pdf").string(),
    };
}

// The calls a thread may make: every entry point on every file.
std::vector<api_call> all_calls(const std::vector<std::string>& files) {
    std::vector<api_call> calls = {{api_op::init}, {api_op::cleanup}, {api_op::last_error}};
    for (const std::string& f : files) {
        calls.push_back({api_op::page_count, f});
        calls.push_back({api_op::extract_all, f});
        for (int p = 0; p <= 3; ++p) calls.push_back({api_op::extract_page, f, p});
        calls.push_back({api_op::to_file, f});
        for (const char* t : {"the", "Lorem", "zzzz"}) calls.push_back({api_op::search, f, 0, t});
    }
    return calls;
}

// What a call gives a lone caller: its result, and what it does to the
// last error (sets a message, keeps the one before, or clears it).
enum class on_message { sets, keeps, clears };

struct expected {
    std::string result;
    on_message effect = on_message::keeps;
    std::string message;  // when it sets one
};

std::pair<std::string, std::string> split(const std::string& r) {
    const auto bar = r.rfind('|');
    return {r.substr(0, bar), r.substr(bar + 1)};
}

expected serial_outcome(const api_call& c) {
    // Once after a failure that leaves a known message, once after init.
    lectern_cleanup();
    lectern_page_count(nullptr);
    const auto [result, after_failure] = split(lectern::test::perform(c));
    lectern_init();
    const auto [again, after_init] = split(lectern::test::perform(c));
    EXPECT_EQ(result, again);
    expected e{result};
    if (after_init.empty())
        e.effect = after_failure.empty() ? on_message::clears : on_message::keeps;
    else {
        EXPECT_EQ(after_failure, after_init);
        e.effect = on_message::sets;
        e.message = after_init;
    }
    return e;
}

TEST(ApiThreads, SixteenThreadsSeeTheSerialResults) {
    const std::vector<std::string> files = thread_test_files();
    std::vector<api_call> calls = all_calls(files);
    std::vector<expected> want;
    for (api_call& c : calls) {
        c.out = (lectern::test::temp_dir() / "threads-serial.txt").string();
        want.push_back(serial_outcome(c));
    }
    lectern_cleanup();

    constexpr int kThreads = 16;
    constexpr int kCallsPerThread = 150;
    std::atomic<int> mismatches{0};
    std::vector<std::string> first_mismatch(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<std::uint32_t>(1000 + t));
            const std::string out = (lectern::test::temp_dir() / ("threads-out-" + std::to_string(t))).string();
            std::string message;          // this thread's last error as a lone caller has it
            const char* held = nullptr;   // the text last returned to this thread
            std::string held_text;
            auto fail = [&](const std::string& what) {
                ++mismatches;
                if (first_mismatch[t].empty()) first_mismatch[t] = what;
            };
            for (int i = 0; i < kCallsPerThread; ++i) {
                const std::size_t k = rng() % calls.size();
                api_call c = calls[k];
                c.out = out;
                const expected& e = want[k];
                if (held && std::string(held) != held_text) fail("a text returned earlier changed");
                const auto [result, got_message] = split(lectern::test::perform(c));
                if (e.effect == on_message::sets) message = e.message;
                if (e.effect == on_message::clears) message.clear();
                if (result != e.result) fail("call " + std::to_string(k) + " on " + c.path + ": result differs");
                if (got_message != message)
                    fail("call " + std::to_string(k) + " on " + c.path + ": message '" + got_message +
                         "', want '" + message + "'");
                const bool extracted = (c.op == api_op::extract_all || c.op == api_op::extract_page) &&
                                       result.rfind("text:", 0) == 0;
                if (c.op == api_op::cleanup) held = nullptr;
                if (extracted) {
                    // perform() has copied it out; the pointer is still the
                    // library's until this thread's next extraction.
                    held = c.op == api_op::extract_all ? lectern_extract_all(c.path.c_str())
                                                       : lectern_extract_page(c.path.c_str(), c.page);
                    held_text = held ? held : "";
                }
            }
            if (t % 2 == 0) lectern_cleanup();  // the others leave it to thread exit
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(first_mismatch[t], "") << "thread " << t;
}

}  // namespace
