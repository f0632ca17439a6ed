// The steps of doc_load after the file is read, in the order it runs them,
// each in the file named for it.
// Each works on the document in place; none sets a message except the page
// tree walk. A step that loses an entry or a block to a failed allocation
// sets doc->alloc_failed and doc_load fails with "out of memory".
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "load/accel/hits.h"

namespace lectern {

// Root number and Encrypt flag from the last startxref's chain of sections.
void read_trailer_facts(document* doc);

// Every object header of the file, in file order, appended to doc->objs;
// keywords holds the file's "obj" and "endobj" keywords.
void scan_objects(document* doc, object_keywords& keywords);

// The steps below take the hits of the names they look for from one pass
// over the file, made before them (collect_names).

// data_end and endobj_pos of every stream entry; endobjs holds the file's
// "endobj" keywords.
void settle_extents(document* doc, const file_names& names, const keyword_positions& endobjs);

// Removes stream entries without endobj and entries whose header lies in
// another stream's data. Removal moves the last entry into the freed slot.
void prune_objects(objvec* objs);

// Members of object streams appended as compressed entries.
void expand_object_streams(document* doc, const file_names& names);

// Resolves repeated numbers (the last direct occurrence wins, then the last
// compressed one), drops object stream containers and numbers above
// kMaxObjectNumber, sets max_num and builds the lookup order.
void build_final_index(document* doc, const file_names& names);

// Chooses the catalog and fills pages/has_pages. 0 on success (with or
// without pages); -1 after set_error ("out of memory", "broken page tree").
int load_page_tree(document* doc, const char* path, const file_names& names);

// Whether an entry is an object stream container (a direct stream whose
// dictionary names ObjStm); objstm holds the file's hits of /ObjStm.
bool is_objstm_container(const obj_entry& e, const name_positions& objstm);

}  // namespace lectern
