// Which object does a name of the page's XObject entries stand for? Read
// once per resource dictionary rather than per Do. A page may paint forms
// many thousands of times; reading the XObject dictionaries afresh for
// every Do would cost their whole size each time. With the kept document's
// cache each dictionary is read once for all pages that share it.
// Bound: one table per resource dictionary of the page (page_names.h).
// Held by tests/forms_test.cpp (which Do runs what),
// PageResources.EveryNameOfAnXObjectDictionary and
// FontCache.SameTextThroughSharedXObjectRows (the same text with and
// without the cache).
#pragma once

#include <cstdint>

#include "page/page_ctx.h"

namespace lectern {

// The object number that name (len bytes) stands for in the page's
// resource dictionaries, the first that has it deciding; -1 when none has.
// Dictionaries registered since the last call are read first. Memory
// running out marks the page short_of_memory.
std::int64_t xobject_number(page_ctx* ctx, const std::uint8_t* name, std::int32_t len);

}  // namespace lectern
