// Placeholders until the loader lands.
#include "api/error.h"
#include "doc/load.h"
#include "doc/obj_type.h"

namespace lectern {
int doc_load(const char* path, document* doc) {
    *doc = {};
    set_error("cannot open %s", path ? path : "");
    return -1;
}
int obj_type(const std::uint8_t*, std::int64_t, const obj_entry&, const std::uint8_t*, std::int64_t) {
    return 0;
}
}  // namespace lectern
