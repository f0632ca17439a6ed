#include "api/error.h"

#include <cstdarg>
#include <cstdio>

namespace lectern {

thread_local char g_err[kErrorSize] = {};

void set_error(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(g_err, sizeof g_err, fmt, args);
    va_end(args);
}

void clear_error() { g_err[0] = '\0'; }

}  // namespace lectern
