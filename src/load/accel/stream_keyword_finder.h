// Where does an object header's dictionary close on a "stream" keyword
// (dict_stream_kw)? Answered for the many dictionaries of one file without
// walking the same bytes again and again.
//
// Every object header's dictionary is walked to its closing ">>". On a
// hostile file (many headers opening dictionaries or strings that never
// close) each walk runs to the file's end, and the scan becomes quadratic.
// The walk is a chain of tokens where each token's successor depends only
// on its position, so walks that meet follow the same chain from there.
// The finder keeps the last long walk with its running depths and, for each
// depth, where ">>" reached it; a later walk that lands on that chain finds
// its end by lookup (extending the chain when it runs past it). String
// literals inside dictionaries are passed the same way. A dictionary that
// closes within a few hundred bytes, without strings or deep nesting, is
// walked directly first, as most are; only the others reach the memo.
// Bound: memory is the kept chain, one entry per token on it, and its
// marks of where ">>" reached each depth; the direct walk reads at most
// 256 bytes and 12 brackets per header, and no further than the next.
// Held against dict_stream_kw by tests/doc_stream_keyword_test.cpp.
#pragma once

#include <cstdint>
#include <memory>

namespace lectern {

class stream_keyword_finder {
public:
    stream_keyword_finder(const std::uint8_t* data, std::int64_t len);
    ~stream_keyword_finder();
    stream_keyword_finder(const stream_keyword_finder&) = delete;
    stream_keyword_finder& operator=(const stream_keyword_finder&) = delete;

    // The same answer as dict_stream_kw(data, len, pos). The direct walk
    // gives way to the memo at walk_end (the scan passes the next header's
    // position: a dictionary running past it is no ordinary one), or 256
    // bytes on, whichever comes first; the answer does not depend on it.
    std::int64_t find(std::int64_t pos, std::int64_t walk_end = -1);

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace lectern
