// Heap allocation under the test's control. The test program is linked with
// every malloc, calloc, realloc, free and operator new/delete of its own
// objects (the library's among them) wrapped by fault_alloc.cpp, which
// counts them and can make one of them fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lectern::test::fault {

// What happened between arm() and disarm().
struct tally {
    std::int64_t allocations = 0;  // requests made, the failed one included
    bool failed = false;           // whether the chosen request came
    std::size_t failed_size = 0;   // the size it asked for
    std::int64_t net_blocks = 0;   // blocks handed out less blocks released
};

// Starts counting requests; the fail_at-th from now fails (null, or
// std::bad_alloc from a throwing new), and with and_after every later one
// too. 0 counts without failing.
void arm(std::int64_t fail_at, bool and_after = false);
tally disarm();

// Blocks handed out and not yet released, counted all the time.
std::int64_t live_blocks();

}  // namespace lectern::test::fault
