/*
 * Formats each message over the previous one in the calling thread's record.
 */
#include "api/error.h"

#include <cstdarg>
#include <cstdio>

#include "api/thread_state.h"

namespace lectern {

void set_error(const char* fmt, ...) {
    char* err = this_thread_state().err;
    std::va_list args;
    va_start(args, fmt);
    // No argument may point into err, since vsnprintf is undefined for overlapping buffers.
    std::vsnprintf(err, kErrorSize, fmt, args);
    va_end(args);
}

void clear_error() { this_thread_state().err[0] = '\0'; }

const char* last_error() { return this_thread_state().err; }

}  // namespace lectern
