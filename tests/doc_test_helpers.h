// Loading fixture bytes through doc_load, for the loader's tests.
#pragma once

#include <string>
#include <vector>

#include "api/error.h"
#include "doc/document.h"
#include "doc/lookup.h"
#include "load/load.h"
#include "pdf_builder.h"

namespace lectern::test {

// A document loaded from bytes written to a temporary file; released with
// the object.
struct loaded_doc {
    document doc;
    int rc = -1;
    std::string path;

    explicit loaded_doc(const std::string& bytes, const std::string& name = "fixture.pdf") {
        path = temp_file(name, bytes);
        rc = doc_load(path.c_str(), &doc);
    }
    ~loaded_doc() { doc_free(&doc); }
    loaded_doc(const loaded_doc&) = delete;
    loaded_doc& operator=(const loaded_doc&) = delete;

    const obj_entry* find(std::int64_t num) const { return find_obj(doc.objs, num); }
    std::string error() const { return lectern::last_error(); }

    // Object numbers of the index, in index order.
    std::vector<std::int64_t> nums() const {
        std::vector<std::int64_t> out;
        for (std::int32_t i = 0; i < doc.objs.count; ++i) out.push_back(doc.objs.items[i].num);
        return out;
    }
    std::vector<std::int64_t> pages() const {
        std::vector<std::int64_t> out;
        for (std::int32_t i = 0; i < doc.pages.count; ++i) out.push_back(doc.pages.items[i].num);
        return out;
    }
    // The bytes of a stream entry's data.
    std::string stream_data(std::int64_t num) const {
        const obj_entry* e = find(num);
        if (!e || !e->has_stream) return "<none>";
        return std::string(reinterpret_cast<const char*>(doc.data) + e->data_pos,
                           static_cast<std::size_t>(e->data_end - e->data_pos));
    }
    // The text of a compressed entry.
    std::string compressed_text(std::int64_t num) const {
        const obj_entry* e = find(num);
        if (!e || !e->in_objstm) return "<none>";
        return std::string(reinterpret_cast<const char*>(e->bytes), static_cast<std::size_t>(e->bytes_len));
    }
};

// A document record that only views bytes and entries the test owns (for
// the finders, which read data, len and objs); never passed to doc_free.
inline document view_document(const std::string& bytes, std::vector<obj_entry>& items) {
    document doc;
    doc.data = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
    doc.len = static_cast<std::int64_t>(bytes.size());
    doc.objs.items = items.data();
    doc.objs.count = static_cast<std::int32_t>(items.size());
    return doc;
}

}  // namespace lectern::test
