// What a thread's calls keep between them: the text last handed to it, a
// search answer too long for the fixed one, and the document it loaded
// last. The store is reached through a plain thread-local pointer and
// released at the thread's exit through a key of the threads library,
// rather than held in thread_local objects with destructors: the C++
// runtime registers such a destructor at a thread's first use of the
// object, and glibc ends the whole process when that registration finds no
// memory.
#pragma once

#include <string>

#include "api/kept_doc.h"
#include "api/result.h"

namespace lectern {

struct thread_store {
    result_text result;
    std::string search_long;
    kept_doc kept;
};

// The calling thread's store, made at its first need; null after set_error
// ("out of memory") when it cannot be made.
thread_store* thread_store_get();

// The calling thread's store if it has one, else null; makes nothing.
thread_store* thread_store_held();

// Releases the calling thread's store, if it has one; allocates nothing.
void thread_store_drop();

}  // namespace lectern
