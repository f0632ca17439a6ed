// The text most recently handed to the calling thread; the library owns it
// until that thread's next successful extraction, its lectern_cleanup or its
// exit.
#pragma once

#include <cstdlib>

namespace lectern {

struct result_text {
    char* p = nullptr;
    ~result_text() { std::free(p); }
    // The previous text is freed only now, so a failing call leaves the
    // text returned earlier valid.
    const char* replace(char* text) {
        std::free(p);
        p = text;
        return text;
    }
};

}  // namespace lectern
