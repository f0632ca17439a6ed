// What the library keeps for each calling thread from one call to the
// next: the last-error text, the result, the search answer and the kept
// document. Threads share none of it, so the entry points need no lock.
#pragma once

#include "api/error.h"
#include "api/kept_doc.h"
#include "api/owned_text.h"

namespace lectern {

inline constexpr int kSearchSize = 4096;

struct thread_state {
    // The last-error text, NUL-terminated; empty when nothing is recorded.
    char err[kErrorSize] = {};
    // The text last handed out by lectern_extract_all or
    // lectern_extract_page; it stays valid until the next successful one,
    // lectern_cleanup or the thread's exit.
    owned_text result;
    // The answer of the last lectern_search, valid until the next search.
    char search[kSearchSize] = {};
    // The document of the last call, for the next call on the same file.
    kept_doc kept;

    thread_state() = default;
    thread_state(const thread_state&) = delete;
    thread_state& operator=(const thread_state&) = delete;
    ~thread_state();
};

// The calling thread's record, made on its first use.
thread_state& this_thread_state();

// What lectern_cleanup and the thread's exit release: the last error is
// cleared, the result and the kept document are freed. The search answer
// is a fixed buffer and stays.
void release_thread_state(thread_state* s);

}  // namespace lectern
