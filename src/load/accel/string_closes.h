// Where does the literal string opened at a "(" close? Answered for every
// "(" of a file in one pass.
//
// A string walk from a "(" at p reads the bytes after p exactly as one
// parse of the whole file from offset 0 does (a backslash takes the next
// byte; only unescaped "(" and ")" count): p is not a backslash, so both
// stand at a token boundary at p + 1. With D(x) the file's running count of
// unescaped "(" minus ")" through byte x, the string closes at the first
// q > p with D(q) = D(p) - 1. That is answered for every "(" byte with one
// monotonic stack.
// Bound: one pass over the file; memory proportional to the number of "("
// bytes.
// Held against the string walk by DocStringCloses.EveryOpenClosesWhereItsWalkDoes
// (tests/doc_string_closes_test.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace lectern {

class string_closes {
public:
    string_closes(const std::uint8_t* data, std::int64_t len);

    // Position of the ")" closing the string opened by the "(" at p, or -1
    // when the file ends first. p must hold a "(".
    std::int64_t close_of(std::int64_t p) const;

private:
    std::vector<std::int64_t> opens_;   // every "(" byte, in file order
    std::vector<std::int64_t> closes_;  // per open: its close, or -1
};

}  // namespace lectern
