// The wrappers named by the linker's --wrap options (tests/CMakeLists.txt):
// a call of malloc from any object of the program lands in __wrap_malloc,
// and __real_malloc is the C runtime's (or the sanitizer's) own.
#include "fault_alloc.h"

#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" {
// The linker binds each __real_ name to the unwrapped function, so these signatures must match it
// exactly. The C++ names are Itanium ABI manglings: Znwm is operator new, Znam its array form,
// ZdlPv and ZdaPv the matching deletes, and a trailing m after Pv the sized delete.
void* __real_malloc(std::size_t n);
void* __real_calloc(std::size_t k, std::size_t n);
void* __real_realloc(void* p, std::size_t n);
int __real_posix_memalign(void** p, std::size_t align, std::size_t n);
void __real_free(void* p);
void* __real__Znwm(std::size_t n);
void* __real__Znam(std::size_t n);
void* __real__ZnwmRKSt9nothrow_t(std::size_t n, const std::nothrow_t& t) noexcept;
void* __real__ZnamRKSt9nothrow_t(std::size_t n, const std::nothrow_t& t) noexcept;
void __real__ZdlPv(void* p) noexcept;
void __real__ZdlPvm(void* p, std::size_t n) noexcept;
void __real__ZdaPv(void* p) noexcept;
void __real__ZdaPvm(void* p, std::size_t n) noexcept;
}

namespace lectern::test::fault {
namespace {

// The test runs on one thread; the library starts none.
bool g_armed = false;
std::int64_t g_fail_at = 0;
bool g_and_after = false;
tally g_tally;
// Kept up whether armed or not, so a block taken before arm() and released after it still
// balances.
std::int64_t g_live = 0;
std::int64_t g_live_at_arm = 0;

// Counts one request; true when it is to fail.
bool refuse(std::size_t n) {
    if (!g_armed) return false;
    ++g_tally.allocations;
    // With g_fail_at 3, requests 1 and 2 pass, 3 fails and records its size, and 4 onward fail
    // only under g_and_after, leaving failed_size at the third's.
    if (g_fail_at == 0 || g_tally.allocations < g_fail_at) return false;
    if (g_tally.allocations > g_fail_at) return g_and_after;
    g_tally.failed = true;
    g_tally.failed_size = n;
    return true;
}

// A null from the real allocator is no block, so it leaves the live count alone.
void* counted(void* p) {
    if (p) ++g_live;
    return p;
}

void released(void* p) {
    if (p) --g_live;
}

}  // namespace

void arm(std::int64_t fail_at, bool and_after) {
    g_tally = {};
    g_fail_at = fail_at;
    g_and_after = and_after;
    // g_live is not reset here; disarm() subtracts this snapshot instead, so 5 live now and 3 then
    // gives net_blocks -2.
    g_live_at_arm = g_live;
    g_armed = true;
}

tally disarm() {
    g_armed = false;
    g_tally.net_blocks = g_live - g_live_at_arm;
    return g_tally;
}

std::int64_t live_blocks() { return g_live; }

}  // namespace lectern::test::fault

using namespace lectern::test::fault;

extern "C" {

void* __wrap_malloc(std::size_t n) { return refuse(n) ? nullptr : counted(__real_malloc(n)); }

void* __wrap_calloc(std::size_t k, std::size_t n) {
    return refuse(k * n) ? nullptr : counted(__real_calloc(k, n));
}

// A failed realloc keeps the old block; realloc(p, 0) releases it.
void* __wrap_realloc(void* p, std::size_t n) {
    // Refusing before the real call leaves the old block, and its place in the live count,
    // untouched.
    if (refuse(n)) return nullptr;
    void* q = __real_realloc(p, n);
    // Only a null p makes this a new block; one resized or moved stays a single live block.
    if (!p) counted(q);
    else if (!q && n == 0) released(p);
    return q;
}

int __wrap_posix_memalign(void** p, std::size_t align, std::size_t n) {
    // posix_memalign reports failure by its return value, and *p is not written on a refusal.
    if (refuse(n)) return ENOMEM;
    const int r = __real_posix_memalign(p, align, n);
    if (r == 0) counted(*p);
    return r;
}

void __wrap_free(void* p) {
    released(p);
    __real_free(p);
}

void* __wrap__Znwm(std::size_t n) {
    // A throwing new must not return null, so the refusal has to be an exception.
    if (refuse(n)) throw std::bad_alloc();
    return counted(__real__Znwm(n));
}

void* __wrap__Znam(std::size_t n) {
    if (refuse(n)) throw std::bad_alloc();
    return counted(__real__Znam(n));
}

void* __wrap__ZnwmRKSt9nothrow_t(std::size_t n, const std::nothrow_t& t) noexcept {
    return refuse(n) ? nullptr : counted(__real__ZnwmRKSt9nothrow_t(n, t));
}

void* __wrap__ZnamRKSt9nothrow_t(std::size_t n, const std::nothrow_t& t) noexcept {
    return refuse(n) ? nullptr : counted(__real__ZnamRKSt9nothrow_t(n, t));
}

void __wrap__ZdlPv(void* p) noexcept {
    released(p);
    __real__ZdlPv(p);
}

void __wrap__ZdlPvm(void* p, std::size_t n) noexcept {
    // Blocks are counted, not bytes, so n matters only to the real delete.
    released(p);
    __real__ZdlPvm(p, n);
}

void __wrap__ZdaPv(void* p) noexcept {
    released(p);
    __real__ZdaPv(p);
}

void __wrap__ZdaPvm(void* p, std::size_t n) noexcept {
    released(p);
    __real__ZdaPvm(p, n);
}

}  // extern "C"
