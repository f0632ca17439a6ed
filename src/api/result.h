// The text most recently handed to the caller; the library owns it.
#pragma once

namespace lectern {

extern char* g_result;

}  // namespace lectern
