// doc_load: the file is read whole, its objects are found by scanning,
// and the page list is built. Every failure sets the last-error text and
// leaves nothing to release.
#include "load/load.h"

#include "api/error.h"
#include "load/read_file.h"
#include "load/steps.h"

namespace lectern {

int doc_load(const char* path, document* doc) {
    *doc = document{};
    if (!path) {
        set_error("NULL path argument");
        return -1;
    }
    std::uint8_t* bytes = nullptr;
    std::int64_t len = 0;
    if (read_file(path, {}, &bytes, &len) != read_outcome::read) return -1;
    return doc_load_bytes(path, bytes, len, doc);
}

int doc_load_bytes(const char* path, std::uint8_t* bytes, std::int64_t len, document* doc) {
    *doc = document{};
    doc->data = bytes;
    doc->len = len;

    const file_names names = collect_names(bytes, len);
    object_keywords keywords = collect_object_keywords(bytes, len);
    read_trailer_facts(doc);
    scan_objects(doc, keywords);
    settle_extents(doc, names, keywords.endobj);
    prune_objects(&doc->objs);
    expand_object_streams(doc, names);
    build_final_index(doc, names);

    if (doc->alloc_failed) {
        set_error("out of memory");
        doc_free(doc);
        return -1;
    }
    if (doc->objs.count == 0) {
        set_error("no PDF objects found \xE2\x80\x94 not a PDF: %s", path);
        doc_free(doc);
        return -1;
    }
    if (doc->encrypted) {
        set_error("encrypted PDFs are not supported: %s", path);
        doc_free(doc);
        return -1;
    }
    if (load_page_tree(doc, path, names) != 0) {
        doc_free(doc);
        return -1;
    }
    return 0;
}

}  // namespace lectern
