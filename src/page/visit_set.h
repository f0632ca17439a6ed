// The marks of XObjects a page has already taken up with Do: a set of
// object numbers sized by the marks made, not by the object index, so that
// setting up a page costs the same in a small document and in a huge one.
#pragma once

#include <cstdint>

namespace lectern {

// Open addressing with linear probing; a slot holding 0 is empty (object
// numbers are at least 1). cap is a power of two, or 0 before init.
struct visit_set {
    std::int64_t* slots = nullptr;  // std::malloc block; owned
    std::int64_t cap = 0;
    std::int64_t count = 0;
};

// Takes the first small block; false when it cannot be obtained.
bool visit_set_init(visit_set* s);

// 1 when num was newly marked, 0 when it was marked already, -1 when the
// mark cannot be recorded (num below 1, no storage, or growth failed).
int visit_set_mark(visit_set* s, std::int64_t num);

// 1 when num is marked, else 0.
int visit_set_has(const visit_set* s, std::int64_t num);

void visit_set_free(visit_set* s);

}  // namespace lectern
