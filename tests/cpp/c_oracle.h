// The C functions' own results, against which the C++ face is checked, and
// the C++ results in the same shape.
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "lectern.h"
#include "lectern.hpp"

namespace lectern::test {

// A call's value (a count, a text, an answer), or its message when it failed.
struct outcome {
    bool ok = false;
    std::string value;
    bool operator==(const outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const outcome& o) {
    return os << (o.ok ? "ok: " : "failed: ") << o.value;
}

inline outcome c_text(const char* text) {
    return text ? outcome{true, text} : outcome{false, lectern_last_error()};
}
inline outcome c_page_count(const std::string& path) {
    const int n = lectern_page_count(path.c_str());
    return n >= 0 ? outcome{true, std::to_string(n)} : outcome{false, lectern_last_error()};
}
inline outcome c_extract_all(const std::string& path) { return c_text(lectern_extract_all(path.c_str())); }
inline outcome c_extract_page(const std::string& path, int n) {
    return c_text(lectern_extract_page(path.c_str(), n));
}
inline outcome c_search(const std::string& path, const std::string& term) {
    lectern_init();
    std::string answer = lectern_search(path.c_str(), term.c_str());
    if (lectern_last_error()[0] != '\0') return {false, lectern_last_error()};
    return {true, std::move(answer)};
}

// A search result written as lectern_search writes it.
inline std::string json_of(const lectern::search_result& r) {
    std::string s = std::string("{\"found\":") + (r.found ? "true" : "false") + ",\"pages\":[";
    for (std::size_t i = 0; i < r.pages.size(); ++i) s += (i ? "," : "") + std::to_string(r.pages[i]);
    return s + "],\"count\":" + std::to_string(r.count) + "}";
}

// What a call of the C++ face gave: its value, or the message it threw.
template <typename F>
outcome cpp(F&& call) {
    try {
        return {true, call()};
    } catch (const lectern::error& e) {
        return {false, e.what()};
    }
}

// A message as a document from memory shows it: the path the C function
// was given stands as "<bytes>".
inline std::string as_bytes_name(std::string message, const std::string& path) {
    for (std::size_t at = message.find(path); at != std::string::npos; at = message.find(path, at + 7))
        message.replace(at, path.size(), "<bytes>");
    return message;
}

}  // namespace lectern::test
