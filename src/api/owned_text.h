// A std::malloc'd, NUL-terminated text and its one owner: freed with the
// owner unless handed on.
#pragma once

#include <cstdlib>

namespace lectern {

struct owned_text {
    char* p = nullptr;

    owned_text() = default;
    explicit owned_text(char* text) : p(text) {}
    owned_text(const owned_text&) = delete;
    owned_text& operator=(const owned_text&) = delete;
    ~owned_text() { std::free(p); }

    // The text, which the caller owns from now on.
    char* take() {
        char* t = p;
        p = nullptr;
        return t;
    }
    // Frees the text held so far, only now, and holds text instead: a
    // result replaced this way stays valid until the next replacement.
    const char* replace(char* text) {
        std::free(p);
        p = text;
        return text;
    }
};

}  // namespace lectern
