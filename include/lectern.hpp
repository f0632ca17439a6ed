// lectern for C++: owners, owned results and exceptions over <lectern.h>.
//
// Header-only, over the eight C functions and nothing else: link with
// -llectern as for C. Every failure throws lectern::error; every result is
// an owned copy (std::string, std::vector), so no lifetime rule of the C
// interface reaches the caller.
//
// Threads: a document may be used from any number of threads at once; its
// members are const and keep no state between calls. A call through this
// header is a call of the C functions on the calling thread, so it changes
// that thread's C-level state as they do (its last-error text, the text
// last returned to it, the document it keeps; lectern_cleanup() releases
// them).
//
// Needs C++20 and Linux (content in memory becomes an anonymous in-memory
// file, which the library opens through /proc/self/fd).
#ifndef LECTERN_HPP
#define LECTERN_HPP

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <compare>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "lectern.h"

namespace lectern {

// What went wrong, one value per kind of message of lectern_last_error()
// (lectern(3), DIAGNOSTICS). The values start at 1: as an std::error_code,
// 0 means success.
enum class error_kind {
    open = 1,       // cannot open PATH
    read,           // read error on PATH, empty input file: PATH
    not_pdf,        // no PDF objects found — not a PDF: PATH
    encrypted,      // encrypted PDFs are not supported: PATH
    no_pages,       // no pages found in PATH, document has no page tree /
                    // pages: PATH, broken page tree in PATH
    page_range,     // page N out of range (...), page number must be >= 1 (...)
    write,          // cannot write OUT, write error on OUT
    out_of_memory,  // out of memory
    other,          // anything else
};

// The kind's name as every face of lectern spells it: "open", "not_pdf", ...
constexpr std::string_view kind_name(error_kind kind) noexcept {
    switch (kind) {
    case error_kind::open: return "open";
    case error_kind::read: return "read";
    case error_kind::not_pdf: return "not_pdf";
    case error_kind::encrypted: return "encrypted";
    case error_kind::no_pages: return "no_pages";
    case error_kind::page_range: return "page_range";
    case error_kind::write: return "write";
    case error_kind::out_of_memory: return "out_of_memory";
    case error_kind::other: break;
    }
    return "other";
}

// The kind of a message of lectern_last_error(). Only the fixed start of a
// message counts, never the path in it (a path may hold any text).
constexpr error_kind kind_of(std::string_view message) noexcept {
    struct prefix {
        std::string_view text;
        error_kind kind;
    };
    constexpr prefix prefixes[] = {
        {"cannot open ", error_kind::open},
        {"read error on ", error_kind::read},
        {"empty input file: ", error_kind::read},
        {"no PDF objects found \xE2\x80\x94 not a PDF: ", error_kind::not_pdf},
        {"encrypted PDFs are not supported: ", error_kind::encrypted},
        {"no pages found in ", error_kind::no_pages},
        {"document has no page tree / pages: ", error_kind::no_pages},
        {"broken page tree in ", error_kind::no_pages},
        {"page number must be >= 1 ", error_kind::page_range},
        {"cannot write ", error_kind::write},
        {"write error on ", error_kind::write},
    };
    for (const prefix& p : prefixes)
        if (message.starts_with(p.text)) return p.kind;
    if (message == "out of memory") return error_kind::out_of_memory;
    // "page N out of range (document has M pages)"
    if (message.starts_with("page ")) {
        std::size_t at = 5;
        if (at < message.size() && message[at] == '-') ++at;
        const std::size_t digits = at;
        while (at < message.size() && message[at] >= '0' && message[at] <= '9') ++at;
        if (at > digits && message.substr(at).starts_with(" out of range"))
            return error_kind::page_range;
    }
    return error_kind::other;
}

namespace detail {

class category final : public std::error_category {
public:
    const char* name() const noexcept override { return "lectern"; }
    std::string message(int value) const override {
        if (value < static_cast<int>(error_kind::open) || value > static_cast<int>(error_kind::other))
            return "unknown lectern error";
        return std::string(kind_name(static_cast<error_kind>(value)));
    }
};

}  // namespace detail

// The category of lectern's error codes, whose values are the error_kind.
inline const std::error_category& error_category() noexcept {
    static const detail::category instance;
    return instance;
}

inline std::error_code make_error_code(error_kind kind) noexcept {
    return {static_cast<int>(kind), error_category()};
}

// A failed call. what() is the library's message exactly (with "<bytes>"
// for content opened from memory), kind() its kind, function() the C
// function that failed or refused the call ("" when the failure came
// before any call, as when content cannot be copied into memory).
class error : public std::runtime_error {
public:
    error(error_kind kind, const std::string& message, const char* function)
        : std::runtime_error(message), kind_(kind), function_(function) {}

    error_kind kind() const noexcept { return kind_; }
    const char* function() const noexcept { return function_; }
    std::error_code code() const noexcept { return make_error_code(kind_); }

private:
    error_kind kind_;
    const char* function_;  // a string literal
};

// What search() finds: the pages holding the term, in order, and their
// number.
struct search_result {
    bool found = false;
    std::vector<int> pages;
    int count = 0;

    bool operator==(const search_result&) const = default;
};

namespace detail {

// A path as the library takes it. A NUL byte would cut it short and name
// another file, so such a path is refused.
inline const char* c_path(const std::filesystem::path& path, const char* function) {
    if (path.native().find('\0') != std::string::npos)
        throw error(error_kind::other, "NUL byte in path argument", function);
    return path.c_str();
}

// Throws the calling thread's last error. alias is the path the library
// was given for content in memory, which messages show as "<bytes>".
[[noreturn]] inline void fail(const char* function, std::string_view alias = {}) {
    std::string message = lectern_last_error();
    if (message.empty()) message = "internal error";
    constexpr std::string_view name = "<bytes>";
    if (!alias.empty()) {
        for (std::size_t at = message.find(alias); at != std::string::npos;
             at = message.find(alias, at + name.size()))
            message.replace(at, alias.size(), name);
    }
    throw error(kind_of(message), message, function);
}

// Reads the answer of lectern_search: {"found":B,"pages":[N,...],"count":N}.
inline bool read_int(std::string_view s, std::size_t& at, int& out) noexcept {
    const std::size_t start = at;
    long long v = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && v <= 0x7fffffff)
        v = v * 10 + (s[at++] - '0');
    if (at == start || v > 0x7fffffff) return false;
    out = static_cast<int>(v);
    return true;
}

inline bool skip(std::string_view s, std::size_t& at, std::string_view literal) noexcept {
    if (!s.substr(at).starts_with(literal)) return false;
    at += literal.size();
    return true;
}

inline search_result parse_answer(std::string_view s) {
    search_result r;
    std::size_t at = 0;
    bool ok = skip(s, at, "{\"found\":");
    if (ok && skip(s, at, "true")) r.found = true;
    else ok = ok && skip(s, at, "false");
    ok = ok && skip(s, at, ",\"pages\":[");
    for (int page = 0; ok && !skip(s, at, "]");) {
        if (!r.pages.empty()) ok = skip(s, at, ",");
        ok = ok && read_int(s, at, page);
        if (ok) r.pages.push_back(page);
    }
    ok = ok && skip(s, at, ",\"count\":") && read_int(s, at, r.count) && skip(s, at, "}") &&
         at == s.size() && r.count == static_cast<int>(r.pages.size()) && r.found == (r.count > 0);
    if (!ok)
        throw error(error_kind::other, "unreadable search answer: " + std::string(s), "lectern_search");
    return r;
}

}  // namespace detail

class page_range;

// A PDF document, opened at once: the constructor reads the page count, so
// a file that cannot be read throws there. Every call reads the file again
// (the library reuses what it kept of it on the calling thread while its
// bytes are unchanged). Move-only; a moved-from document may only be
// assigned to or destroyed.
class document {
public:
    // The file at path. Throws lectern::error.
    explicit document(const std::filesystem::path& path) : path_(path.native()) {
        pages_ = lectern_page_count(detail::c_path(path, "lectern_page_count"));
        if (pages_ < 0) detail::fail("lectern_page_count");
    }

    // PDF content already in memory, copied into an anonymous in-memory
    // file that the document owns; messages call it "<bytes>". Throws
    // lectern::error.
    static document from_memory(std::span<const std::byte> content);

    document(document&& other) noexcept
        : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)),
          pages_(std::exchange(other.pages_, 0)) {
        other.path_.clear();
    }
    document& operator=(document&& other) noexcept {
        if (this != &other) {
            close_file();
            path_ = std::move(other.path_);
            other.path_.clear();
            fd_ = std::exchange(other.fd_, -1);
            pages_ = std::exchange(other.pages_, 0);
        }
        return *this;
    }
    document(const document&) = delete;
    document& operator=(const document&) = delete;
    ~document() { close_file(); }

    // The count the constructor read; pages() runs over it.
    int page_count() const noexcept { return pages_; }

    // The text of all pages, joined by form feeds as lectern_extract_all
    // joins them.
    std::string text() const {
        const char* t = lectern_extract_all(path_.c_str());
        if (!t) detail::fail("lectern_extract_all", alias());
        return t;
    }

    // The text of page n, counted from 1.
    std::string page(int n) const {
        const char* t = lectern_extract_page(path_.c_str(), n);
        if (!t) detail::fail("lectern_extract_page", alias());
        return t;
    }

    // Each page's text in turn, extracted when its iterator is dereferenced.
    page_range pages() const noexcept;

    // The pages holding term, ignoring whitespace and ASCII letter case.
    search_result search(std::string_view term) const {
        const std::string t(term);
        if (t.find('\0') != std::string::npos)
            throw error(error_kind::other, "NUL byte in search term", "lectern_search");
        // The search tells a failure only through the last-error text.
        lectern_init();
        const char* answer = lectern_search(path_.c_str(), t.c_str());
        if (lectern_last_error()[0] != '\0') detail::fail("lectern_search", alias());
        return detail::parse_answer(answer);
    }

    // Writes the text of all pages to out, replacing it.
    void to_file(const std::filesystem::path& out) const {
        if (!lectern_to_file(path_.c_str(), detail::c_path(out, "lectern_to_file")))
            detail::fail("lectern_to_file", alias());
    }

private:
    document() = default;
    std::string_view alias() const noexcept { return fd_ >= 0 ? std::string_view(path_) : std::string_view(); }
    void close_file() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string path_;  // what the library is given
    int fd_ = -1;       // the in-memory file of content, or -1
    int pages_ = 0;
};

inline document document::from_memory(std::span<const std::byte> content) {
    const auto cannot_copy = [](int e) {
        if (e == ENOMEM || e == ENOSPC || e == EFBIG)
            return error(error_kind::out_of_memory, "out of memory", "");
        return error(error_kind::other, "cannot copy <bytes> into memory: " + std::system_category().message(e),
                     "");
    };
    document doc;
    doc.fd_ = ::memfd_create("lectern", MFD_CLOEXEC);
    if (doc.fd_ < 0) throw cannot_copy(errno);
    const auto* at = reinterpret_cast<const char*>(content.data());
    for (std::size_t left = content.size(); left > 0;) {
        const ssize_t put = ::write(doc.fd_, at, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw cannot_copy(put < 0 ? errno : ENOSPC);
        at += put;
        left -= static_cast<std::size_t>(put);
    }
    doc.path_ = "/proc/self/fd/" + std::to_string(doc.fd_);
    doc.pages_ = lectern_page_count(doc.path_.c_str());
    if (doc.pages_ < 0) detail::fail("lectern_page_count", doc.alias());
    return doc;
}

// The pages of a document as a random-access range of std::string, valid
// while the document lives (a borrowed view: its iterators point into the
// document, not into the range). Each dereference extracts that page.
class page_range : public std::ranges::view_base {
public:
    class iterator {
    public:
        // The pages are made on demand, not stored, so operator* gives a
        // value rather than a reference; the older algorithms (std::prev,
        // std::distance) still take it as random-access, as they take
        // std::vector<bool>'s iterators.
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using reference = std::string;

        iterator() = default;
        iterator(const document* doc, int n) noexcept : doc_(doc), n_(n) {}

        std::string operator*() const { return doc_->page(n_); }
        std::string operator[](difference_type k) const { return *(*this + k); }

        iterator& operator++() noexcept { ++n_; return *this; }
        iterator operator++(int) noexcept { iterator was = *this; ++n_; return was; }
        iterator& operator--() noexcept { --n_; return *this; }
        iterator operator--(int) noexcept { iterator was = *this; --n_; return was; }
        iterator& operator+=(difference_type k) noexcept { n_ += static_cast<int>(k); return *this; }
        iterator& operator-=(difference_type k) noexcept { n_ -= static_cast<int>(k); return *this; }
        friend iterator operator+(iterator i, difference_type k) noexcept { return i += k; }
        friend iterator operator+(difference_type k, iterator i) noexcept { return i += k; }
        friend iterator operator-(iterator i, difference_type k) noexcept { return i -= k; }
        friend difference_type operator-(const iterator& a, const iterator& b) noexcept {
            return difference_type{a.n_} - b.n_;
        }
        friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.n_ == b.n_; }
        friend std::strong_ordering operator<=>(const iterator& a, const iterator& b) noexcept {
            return a.n_ <=> b.n_;
        }

        // The page this iterator stands for, counted from 1.
        int page_number() const noexcept { return n_; }

    private:
        const document* doc_ = nullptr;
        int n_ = 1;
    };

    page_range() = default;
    explicit page_range(const document& doc) noexcept : doc_(&doc) {}

    iterator begin() const noexcept { return {doc_, 1}; }
    iterator end() const noexcept { return {doc_, 1 + static_cast<int>(size())}; }
    std::size_t size() const noexcept { return doc_ ? static_cast<std::size_t>(doc_->page_count()) : 0; }
    bool empty() const noexcept { return size() == 0; }

private:
    const document* doc_ = nullptr;
};

inline page_range document::pages() const noexcept { return page_range(*this); }

// Writes the text of all pages of the file at pdf to out, replacing it.
inline void to_file(const std::filesystem::path& pdf, const std::filesystem::path& out) {
    if (!lectern_to_file(detail::c_path(pdf, "lectern_to_file"), detail::c_path(out, "lectern_to_file")))
        detail::fail("lectern_to_file");
}

}  // namespace lectern

template <>
struct std::is_error_code_enum<lectern::error_kind> : std::true_type {};

template <>
inline constexpr bool std::ranges::enable_borrowed_range<lectern::page_range> = true;

#endif
