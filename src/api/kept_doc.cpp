#include "api/kept_doc.h"

#include <span>

#include "api/error.h"
#include "api/thread_state.h"
#include "load/load.h"
#include "load/read_file.h"

namespace lectern {

void release_kept_doc(kept_doc* k) {
    font_cache_free(&k->fonts);
    doc_free(&k->doc);
    k->path.clear();
    k->path.shrink_to_fit();
    k->live = false;
}

kept_doc::~kept_doc() { release_kept_doc(this); }

kept_doc* open_doc(const char* path) {
    if (!path) {
        set_error("NULL path argument");
        return nullptr;
    }
    thread_held* held = thread_held_get();
    if (!held) return nullptr;
    kept_doc& k = held->kept;
    std::span<const std::uint8_t> known;
    if (k.live && k.path == path)
        known = {k.doc.data, static_cast<std::size_t>(k.doc.len)};
    else
        release_kept_doc(&k);
    std::uint8_t* bytes = nullptr;
    std::int64_t len = 0;
    const read_outcome r = read_file(path, known, &bytes, &len);
    if (r == read_outcome::same) return &k;
    release_kept_doc(&k);
    if (r == read_outcome::failed) return nullptr;

    // Loaded in place: k is not live until the end, and whatever a load cut
    // short leaves in k.doc is freed with k's next release.
    if (doc_load_bytes(path, bytes, len, &k.doc) != 0) return nullptr;
    k.path = path;
    font_cache_init(&k.fonts, k.doc);
    k.live = true;
    return &k;
}

}  // namespace lectern
