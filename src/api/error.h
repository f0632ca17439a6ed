// The last-error text of the calling thread, shared by all entry points.
#pragma once

namespace lectern {

inline constexpr int kErrorSize = 1024;

extern thread_local char g_err[kErrorSize];

// printf-style into g_err, cut at 1023 bytes.
void set_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void clear_error();

}  // namespace lectern
