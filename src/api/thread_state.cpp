#include "api/thread_state.h"

#include <pthread.h>

#include <new>

namespace lectern {
namespace {

// Zero-initialised, with no constructor or destructor to run.
thread_local thread_state t_state;

void release_at_exit(void*) { release_thread_state(); }

struct exit_key {
    pthread_key_t key{};
    bool ok = false;
};

// One key for every thread; its value is the held part, so that the
// threads library calls release_at_exit when a thread ends while it has
// one. A process that has used up its keys goes without: its threads' held
// parts are then released only by lectern_cleanup.
const exit_key& the_exit_key() {
    static const exit_key k = [] {
        exit_key made;
        made.ok = pthread_key_create(&made.key, release_at_exit) == 0;
        return made;
    }();
    return k;
}

}  // namespace

thread_state& this_thread_state() { return t_state; }

thread_held* thread_held_get() {
    if (t_state.held) return t_state.held;
    auto* h = new (std::nothrow) thread_held;
    const exit_key& k = the_exit_key();
    if (!h || (k.ok && pthread_setspecific(k.key, h) != 0)) {
        delete h;
        set_error("out of memory");
        return nullptr;
    }
    t_state.held = h;
    return h;
}

void release_thread_state() {
    t_state.err[0] = '\0';
    thread_held* h = t_state.held;
    if (!h) return;
    // Cleared first: another key's destructor may still call in after this.
    t_state.held = nullptr;
    const exit_key& k = the_exit_key();
    if (k.ok) pthread_setspecific(k.key, nullptr);
    delete h;
}

}  // namespace lectern
