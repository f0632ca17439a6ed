// The catalog and the page tree walk. The walk is depth-first over the Kids
// arrays, with an explicit stack: a file controls the tree's depth, so the
// C stack must not grow with it. Pending kid lists share one array, which
// only ever holds the lists along the current path.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "api/error.h"
#include "doc/dict_span.h"
#include "doc/lookup.h"
#include "doc/obj_type.h"
#include "load/accel/kids_finder.h"
#include "load/accel/type_finder.h"
#include "load/steps.h"
#include "syntax/bytes.h"
#include "syntax/scan.h"

namespace lectern {
namespace {

int type_of(const document& doc, const obj_entry& e) {
    return obj_type(doc.data, doc.len, e, e.in_objstm ? e.bytes : nullptr,
                    e.in_objstm ? e.bytes_len : 0);
}

// Appends the kid references of a node's dictionary span to kids, at most
// max_kids of them; none when the node has no Kids or an unusable value.
// kids_hits answers the search for a direct object's span (which ends at a
// whole-word keyword or the file's end); compressed objects are searched in
// their own bytes. The references themselves come from finder.
void collect_kids(const dict_span& sp, bool compressed, const name_positions& kids_hits, kids_finder* finder,
                  std::int64_t max_kids, std::vector<std::int64_t>* kids) {
    const std::uint8_t* buf = sp.buf;
    const std::int64_t end = sp.end;
    const std::int64_t at = compressed ? find_name(buf, end, sp.start, end, "Kids") : kids_hits.first_in(sp.start, end);
    if (at < 0) return;
    std::int64_t i = skip_ws(buf, at + 5, end);
    if (i >= end) return;
    if (buf[i] == '[') {
        i = skip_ws(buf, i + 1, end);
        if (i >= end) return;
    } else if (!is_digit(buf[i])) {
        return;
    }
    finder->collect(buf, i, end, compressed, max_kids, kids);
}

struct frame {
    std::size_t first;  // this node's kids in the shared array
    std::size_t next;
};

// Walks the tree below root. -1 for a broken tree, 0 when the root
// contributes nothing, otherwise the number of pages listed.
int resolve_pages(document* doc, std::int64_t root, unsigned char* visited, const name_positions& kids_hits) {
    std::vector<std::int64_t> kids;
    std::vector<frame> stack;
    // A page may be listed many times by each of many nodes; its type is
    // read once. Indexed by entry position, -1 until known.
    std::vector<std::int8_t> types(static_cast<std::size_t>(doc->objs.count), -1);
    // Spans of direct nodes may overlap without limit (many dictionaries
    // before one endobj), so /Kids is found from one pass over the file
    // (kids_hits).
    // The same holds for the top-level /Type search of each node's type.
    type_finder types_of(*doc);
    kids_finder kid_refs(*doc);
    // A reference takes at least two bytes ("R" and a delimiter), so Kids
    // arrays that share no bytes list fewer kids than the file and the
    // decoded object streams hold. Only scans that run over each other's
    // bytes (arrays that never close, overlapping members) get past it, and
    // those would list each reference again for every node: the tree is
    // then broken rather than quadratic.
    std::int64_t kids_left = doc->len + doc->blocks.bytes;

    // Enters node num: a page is listed at once; a Pages node pushes its
    // kids. Returns -1 for a broken node, 0 for nothing to descend, 1 when
    // a frame was pushed, 2 for a page.
    auto enter = [&](std::int64_t num) -> int {
        const obj_entry* e = doc->objs.count > 0 ? find_obj(doc->objs, num) : nullptr;
        if (!e) return -1;
        std::int8_t& known = types[static_cast<std::size_t>(e - doc->objs.items)];
        if (known < 0) known = static_cast<std::int8_t>(types_of.type_of(*e));
        const int type = known;
        if (type == kObjPage) {
            if (!pagevec_push(&doc->pages, page_entry{num})) doc->alloc_failed = 1;
            return 2;
        }
        if (type != kObjPages) return -1;
        // e holds num, and every number of the index lies in [0, max_num].
        assert(num >= 0 && num <= doc->max_num);
        if (visited[num]) return -1;
        visited[num] = 1;
        dict_span sp;
        if (!dict_span_of(doc->data, doc->len, *e, &sp)) return 0;
        const std::size_t first = kids.size();
        collect_kids(sp, e->in_objstm != 0, kids_hits, &kid_refs, kids_left + 1, &kids);
        const auto got = static_cast<std::int64_t>(kids.size() - first);
        if (got > kids_left) return -1;
        kids_left -= got;
        if (got == 0) return 0;
        stack.push_back({first, first});
        return 1;
    };

    const int r = enter(root);
    if (r < 0) return -1;
    if (r == 2) return 1;
    if (r == 0) return 0;
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.next == kids.size()) {
            kids.resize(top.first);
            stack.pop_back();
            continue;
        }
        const std::int64_t k = kids[top.next++];
        if (enter(k) < 0) return -1;
    }
    return doc->pages.count;
}

// Which compressed entries hold the name Catalog in their own bytes.
// Members of one object stream may overlap (offsets need not increase), so
// overlapping members are grouped and each group's bytes searched once; a
// hit counts for a member when it lies inside it, and a name that ends
// exactly at the member's end (where its bytes are cut) is checked apart.
std::vector<bool> compressed_catalogs(const document& doc) {
    std::vector<bool> marks(static_cast<std::size_t>(doc.objs.count), false);
    std::vector<std::int32_t> order;
    for (std::int32_t i = 0; i < doc.objs.count; ++i)
        if (doc.objs.items[i].in_objstm && doc.objs.items[i].bytes_len > 7) order.push_back(i);
    const obj_entry* items = doc.objs.items;
    auto addr = [items](std::int32_t i) { return reinterpret_cast<std::uintptr_t>(items[i].bytes); };
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return addr(a) < addr(b); });
    std::vector<std::uintptr_t> hits;
    for (std::size_t g = 0; g < order.size();) {
        const std::uintptr_t lo = addr(order[g]);
        std::uintptr_t hi = lo + static_cast<std::uintptr_t>(items[order[g]].bytes_len);
        std::size_t h = g + 1;
        while (h < order.size() && addr(order[h]) < hi) {
            hi = std::max(hi, addr(order[h]) + static_cast<std::uintptr_t>(items[order[h]].bytes_len));
            ++h;
        }
        const std::uint8_t* base = items[order[g]].bytes;
        const auto size = static_cast<std::int64_t>(hi - lo);
        hits.clear();
        for (std::int64_t at = find_name(base, size, 0, size, "Catalog"); at >= 0;
             at = find_name(base, size, at + 1, size, "Catalog"))
            hits.push_back(lo + static_cast<std::uintptr_t>(at));
        for (std::size_t k = g; k < h; ++k) {
            const obj_entry& e = items[order[k]];
            const std::uintptr_t b = addr(order[k]);
            const std::uintptr_t end = b + static_cast<std::uintptr_t>(e.bytes_len);
            auto it = std::lower_bound(hits.begin(), hits.end(), b);
            const bool inside = it != hits.end() && *it + 8 <= end;
            const bool at_end = std::memcmp(e.bytes + e.bytes_len - 8, "/Catalog", 8) == 0;
            marks[static_cast<std::size_t>(order[k])] = inside || at_end;
        }
        g = h;
    }
    return marks;
}

// The catalog: the Root number when it names an object, else the first
// object whose text holds the name Catalog, else object 1.
//
// The direct objects' ranges (dictionary to endobj) can overlap without
// limit: many dictionaries before one far endobj. Name hits do not depend
// on where a search starts, and a range ends at a whole-word endobj (or the
// file's end), where "/Catalog" cannot end, so the hits of one pass over the
// file answer every range by binary search.
std::int64_t choose_catalog(const document& doc, const name_positions& hits) {
    if (doc.root_num >= 0 && find_obj(doc.objs, doc.root_num)) return doc.root_num;
    const std::vector<bool> compressed = compressed_catalogs(doc);
    for (std::int32_t i = 0; i < doc.objs.count; ++i) {
        const obj_entry& e = doc.objs.items[i];
        if (e.in_objstm) {
            if (compressed[static_cast<std::size_t>(i)]) return e.num;
        } else if (e.dict_pos >= 0) {
            if (hits.first_in(e.dict_pos, direct_object_end(doc.len, e)) >= 0) return e.num;
        }
    }
    return 1;
}

// The page tree's root: the catalog itself when typed as a page or node,
// else the first positive Pages value in its dictionary; -1 for none.
std::int64_t page_tree_root(const document& doc, const obj_entry& cat) {
    if (type_of(doc, cat) != 0) return cat.num;
    dict_span sp;
    if (!dict_span_of(doc.data, doc.len, cat, &sp)) return -1;
    for (std::int64_t at = find_name(sp.buf, sp.end, sp.start, sp.end, "Pages"); at >= 0;
         at = find_name(sp.buf, sp.end, at + 1, sp.end, "Pages")) {
        std::int64_t i = skip_ws(sp.buf, at + 6, sp.end);
        const std::int64_t before = i;
        const std::int64_t v = parse_int_at(sp.buf, sp.end, &i);
        if (i != before && v > 0) return v;
    }
    return -1;
}

}  // namespace

int load_page_tree(document* doc, const char* path, const file_names& names) {
    doc->catalog_num = choose_catalog(*doc, names.catalog);
    const obj_entry* cat = find_obj(doc->objs, doc->catalog_num);
    if (!cat) return 0;
    const std::int64_t root = page_tree_root(*doc, *cat);
    if (root < 0) return 0;

    // Owned: the walk's vectors may end it early with std::bad_alloc.
    const std::unique_ptr<unsigned char, decltype(&std::free)> visited(
        static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(doc->max_num) + 1, 1)), &std::free);
    if (!visited) {
        set_error("out of memory");
        return -1;
    }
    const int result = resolve_pages(doc, root, visited.get(), names.kids);
    if (doc->alloc_failed) {
        set_error("out of memory");
        return -1;
    }
    if (result < 0) {
        set_error("broken page tree in %s", path);
        return -1;
    }
    doc->has_pages = result > 0 ? 1 : 0;
    return 0;
}

}  // namespace lectern
