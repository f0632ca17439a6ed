// Font fixtures: objects written with pdf_builder, indexed by a small scanner
// of "N G obj" headers (independent of the document loader), and parsed into
// font_info records.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "doc/document.h"
#include "fonts/font_info.h"
#include "pdf_builder.h"

namespace lectern::test {

class font_fixture {
public:
    explicit font_fixture(const pdf_builder& b) : bytes_(b.build()) { index(); }
    explicit font_fixture(std::string bytes) : bytes_(std::move(bytes)) { index(); }
    font_fixture(const font_fixture&) = delete;
    font_fixture& operator=(const font_fixture&) = delete;
    ~font_fixture() {
        for (font_info& f : parsed_) font_release(&f);
    }

    const std::uint8_t* data() const {
        return reinterpret_cast<const std::uint8_t*>(bytes_.data());
    }
    std::int64_t len() const { return static_cast<std::int64_t>(bytes_.size()); }
    const objvec& objs() const { return objs_; }

    const obj_entry* entry(std::int64_t num) const {
        for (const obj_entry& e : entries_)
            if (e.num == num) return &e;
        return nullptr;
    }

    // Adds object num as if taken from an object stream: its text alone,
    // every file position -1. It comes after the file's objects in the index.
    font_fixture& compressed(std::int64_t num, const std::string& text) {
        compressed_.push_back(text);
        obj_entry e;
        e.num = num;
        e.in_objstm = 1;
        e.bytes = reinterpret_cast<const std::uint8_t*>(compressed_.back().data());
        e.bytes_len = static_cast<std::int64_t>(compressed_.back().size());
        entries_.push_back(e);
        objs_.items = entries_.data();
        objs_.count = static_cast<std::int32_t>(entries_.size());
        objs_.cap = objs_.count;
        return *this;
    }

    // font_parse on object num; the record lives as long as the fixture.
    const font_info& font(std::int64_t num) {
        parsed_.emplace_back();
        parse(num, &parsed_.back());
        return parsed_.back();
    }

    // font_parse on object num into a record the caller releases.
    void parse(std::int64_t num, font_info* f) const {
        const obj_entry* e = entry(num);
        if (e) font_parse(data(), len(), objs_, *e, f);
    }

private:
    std::int64_t find(const char* what, std::int64_t from) const {
        const std::size_t p = bytes_.find(what, static_cast<std::size_t>(from));
        return p == std::string::npos ? -1 : static_cast<std::int64_t>(p);
    }

    void index() {
        std::int64_t at = 0;
        while ((at = find(" obj", at)) >= 0) {
            std::int64_t g = at;
            while (g > 0 && bytes_[g - 1] >= '0' && bytes_[g - 1] <= '9') --g;
            std::int64_t n = g - 1;
            while (n > 0 && bytes_[n - 1] >= '0' && bytes_[n - 1] <= '9') --n;
            if (g == at || n == g - 1 || bytes_[g - 1] != ' ') {
                at += 4;
                continue;
            }
            obj_entry e;
            e.num = std::stoll(bytes_.substr(n, g - 1 - n));
            e.hdr_pos = n;
            e.endobj_pos = find("endobj", at);
            std::int64_t body = at + 4;
            while (body < len() && std::strchr(" \r\n", bytes_[body])) ++body;
            if (bytes_.compare(body, 2, "<<") == 0) e.dict_pos = body;
            const std::int64_t s = find("stream\n", at);
            if (s >= 0 && (e.endobj_pos < 0 || s < e.endobj_pos)) {
                e.stream_pos = s;
                e.has_stream = 1;
                e.data_pos = s + 7;
                e.data_end = find("\nendstream", e.data_pos);
            }
            entries_.push_back(e);
            at += 4;
        }
        objs_.items = entries_.data();
        objs_.count = static_cast<std::int32_t>(entries_.size());
        objs_.cap = objs_.count;
    }

    std::string bytes_;
    std::deque<std::string> compressed_;  // bytes of compressed objects stay put
    std::vector<obj_entry> entries_;
    objvec objs_;
    std::deque<font_info> parsed_;  // references handed out stay valid
};

// The text of one code as UTF-8.
inline std::string code_text(const font_info& f, std::uint32_t code) {
    strbuf b;
    emit_code_text(&b, f, code);
    std::string s = b.data ? std::string(b.data, b.len) : std::string();
    strbuf_free(&b);
    return s;
}

}  // namespace lectern::test
