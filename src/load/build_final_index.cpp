// The final index: one entry per object number. The last direct
// occurrence of a number wins (incremental updates append newer versions);
// a compressed object counts only when no direct object has its number.
#include <cstdlib>

#include "doc/lookup.h"
#include "load/steps.h"

namespace lectern {

// Without its two tables the index could keep an older copy of a number
// beside the newer one, so a failed allocation of either fails the load.
void build_final_index(document* doc, const file_names& names) {
    const objvec raw = doc->objs;
    std::int64_t m = 0;
    for (std::int32_t i = 0; i < raw.count; ++i)
        if (raw.items[i].num <= kMaxObjectNumber && raw.items[i].num > m) m = raw.items[i].num;

    const name_positions& objstm = names.objstm;
    objvec out;
    const std::size_t slots = static_cast<std::size_t>(m) + 1;
    auto* direct = static_cast<std::int32_t*>(std::malloc(slots * sizeof(std::int32_t)));
    auto* compressed = static_cast<std::int32_t*>(std::malloc(slots * sizeof(std::int32_t)));
    if (direct && compressed) {
        for (std::size_t k = 0; k < slots; ++k) direct[k] = compressed[k] = -1;
        for (std::int32_t i = 0; i < raw.count; ++i) {
            const obj_entry& e = raw.items[i];
            if (e.num > m || e.num < 0) continue;
            if (e.in_objstm)
                compressed[e.num] = i;
            else if (!is_objstm_container(e, objstm))
                direct[e.num] = i;
        }
        for (std::int32_t i = 0; i < raw.count; ++i) {
            const obj_entry& e = raw.items[i];
            if (e.num > m || e.num < 0) continue;
            const bool keep = e.in_objstm ? direct[e.num] == -1 && compressed[e.num] == i
                                          : direct[e.num] == i;
            if (keep && !objvec_push(&out, e)) doc->alloc_failed = 1;
        }
    } else {
        doc->alloc_failed = 1;
    }
    std::free(direct);
    std::free(compressed);

    doc->max_num = 0;
    for (std::int32_t i = 0; i < out.count; ++i)
        if (out.items[i].num > doc->max_num) doc->max_num = out.items[i].num;
    objvec_unindex(&doc->objs);
    std::free(raw.items);
    doc->objs = out;
    objvec_index(&doc->objs);
}

}  // namespace lectern
