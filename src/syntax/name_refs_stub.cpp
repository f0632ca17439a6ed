// Placeholder until the named-reference reader lands. Weak, so that the real
// definition replaces it at link time whichever branch is merged first;
// delete this file once it has.
#include "syntax/name_refs.h"

namespace lectern {
__attribute__((weak)) int parse_name_refs(const std::uint8_t*, std::int64_t, std::int64_t,
                                          char (*)[kNameRefNameSize], std::int64_t*) {
    return 0;
}
}  // namespace lectern
