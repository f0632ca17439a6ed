// The last-error text of the calling thread, shared by all entry points
// (kept in its thread_state).
#pragma once

namespace lectern {

inline constexpr int kErrorSize = 1024;

// printf-style into the last-error text, cut at 1023 bytes.
void set_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void clear_error();

// The last-error text; never null.
const char* last_error();

}  // namespace lectern
