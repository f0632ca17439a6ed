#include "api/thread_store.h"

#include <pthread.h>

#include <new>

#include "api/error.h"

namespace lectern {
namespace {

thread_local thread_store* t_store = nullptr;

void release_at_exit(void* p) {
    // Another key's destructor may still call in after this one.
    t_store = nullptr;
    delete static_cast<thread_store*>(p);
}

struct exit_key {
    pthread_key_t key{};
    bool ok = false;
};

// One key for every thread. A process that has used up its keys goes
// without: its threads' stores are then released only by lectern_cleanup.
const exit_key& the_exit_key() {
    static const exit_key k = [] {
        exit_key made;
        made.ok = pthread_key_create(&made.key, release_at_exit) == 0;
        return made;
    }();
    return k;
}

}  // namespace

thread_store* thread_store_get() {
    if (t_store) return t_store;
    auto* s = new (std::nothrow) thread_store;
    const exit_key& k = the_exit_key();
    if (!s || (k.ok && pthread_setspecific(k.key, s) != 0)) {
        delete s;
        set_error("out of memory");
        return nullptr;
    }
    t_store = s;
    return s;
}

thread_store* thread_store_held() { return t_store; }

void thread_store_drop() {
    thread_store* s = t_store;
    if (!s) return;
    t_store = nullptr;
    const exit_key& k = the_exit_key();
    if (k.ok) pthread_setspecific(k.key, nullptr);
    delete s;
}

}  // namespace lectern
