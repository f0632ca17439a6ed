#include "api/thread_state.h"

namespace lectern {
namespace {

thread_local thread_state t_state;

}  // namespace

thread_state::~thread_state() { release_thread_state(this); }

thread_state& this_thread_state() { return t_state; }

void release_thread_state(thread_state* s) {
    s->err[0] = '\0';
    s->result.replace(nullptr);
    release_kept_doc(&s->kept);
}

}  // namespace lectern
