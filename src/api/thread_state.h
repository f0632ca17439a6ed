// What the library keeps for each calling thread from one call to the
// next: the last-error text, the search answer, the result and the kept
// document. Threads share none of it, so the entry points need no lock.
//
// The record is a plain thread_local without a destructor, and the part
// that owns memory hangs from it by one pointer, made at the thread's first
// need and released at its exit through a key of the threads library: the
// C++ runtime registers a thread_local's destructor at the thread's first
// use of it, and glibc ends the whole process when that registration finds
// no memory. The last error and the search answer are fixed buffers, so
// "out of memory" and the empty answer can always be given.
#pragma once

#include <string>

#include "api/error.h"
#include "api/kept_doc.h"
#include "api/owned_text.h"

namespace lectern {

inline constexpr int kSearchSize = 4096;

// The part of a thread's state that owns memory.
struct thread_held {
    // The text last handed out by lectern_extract_all or
    // lectern_extract_page; it stays valid until the next successful one,
    // lectern_cleanup or the thread's exit.
    owned_text result;
    // The answer of the last lectern_search when it is too long for search;
    // valid until the next search.
    std::string search_long;
    // The document of the last call, for the next call on the same file.
    kept_doc kept;
};

struct thread_state {
    // The last-error text, NUL-terminated; empty when nothing is recorded.
    char err[kErrorSize];
    // The answer of the last lectern_search, valid until the next search,
    // unless it was too long for this buffer (then it is held's
    // search_long).
    char search[kSearchSize];
    // Null until first needed; owned.
    thread_held* held;
};

// The calling thread's record.
thread_state& this_thread_state();

// The calling thread's held part, made at its first need; null after
// set_error ("out of memory") when it cannot be made.
thread_held* thread_held_get();

// What lectern_cleanup and the thread's exit release: the last error is
// cleared and the held part (the result, a long search answer and the kept
// document) freed. The fixed search buffer stays. Allocates nothing.
void release_thread_state();

}  // namespace lectern
