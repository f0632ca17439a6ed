// doc_load: the file is read whole, its objects are found by scanning,
// and the page list is built. Every failure sets the last-error text and
// leaves nothing to release.
#include "doc/load.h"

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "api/error.h"
#include "doc/load_steps.h"

namespace lectern {
namespace {

// Reads the whole file into doc->data; -1 after set_error.
int read_file(const char* path, document* doc) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        set_error("cannot open %s", path);
        return -1;
    }
    // A directory opens for reading, but what seeking to its end reports
    // depends on the file system (a huge size, 0, or a failure); it is
    // refused as unreadable whatever that says.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        set_error("read error on %s", path);
        return -1;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size >= 1 && std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        set_error("read error on %s", path);
        return -1;
    }
    if (size < 1) {
        std::fclose(f);
        set_error("empty input file: %s", path);
        return -1;
    }
    // No allocation of a size this large can succeed; it fails as one
    // would, without asking.
    constexpr long kUnallocatable = 1L << 40;
    auto* bytes = size >= kUnallocatable ? nullptr
                                         : static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    if (!bytes || std::fread(bytes, 1, static_cast<std::size_t>(size), f) != static_cast<std::size_t>(size)) {
        std::fclose(f);
        std::free(bytes);
        set_error("read error on %s", path);
        return -1;
    }
    std::fclose(f);
    doc->data = bytes;
    doc->len = static_cast<std::int64_t>(size);
    return 0;
}

}  // namespace

int doc_load(const char* path, document* doc) {
    *doc = document{};
    doc->root_num = -1;
    doc->catalog_num = -1;
    if (!path) {
        set_error("NULL path argument");
        return -1;
    }
    if (read_file(path, doc) != 0) return -1;

    read_trailer_facts(doc);
    scan_objects(doc);
    settle_extents(doc);
    prune_objects(&doc->objs);
    expand_object_streams(doc);
    build_final_index(doc);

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
    if (load_page_tree(doc, path) != 0) {
        doc_free(doc);
        return -1;
    }
    return 0;
}

}  // namespace lectern
