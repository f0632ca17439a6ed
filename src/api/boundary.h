// The one wrapper at the C boundary: runs an entry point's body and turns
// any escaping exception (std::bad_alloc included) into the documented
// failure result with a last-error line. Buffers of the call reuse their
// first blocks until it returns.
#pragma once

#include <exception>
#include <new>

#include "api/error.h"
#include "syntax/block_pool.h"

namespace lectern {

template <typename R, typename F>
R guarded(R failure, F&& body) noexcept {
    const block_pool_scope pool;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        set_error("out of memory");
    } catch (...) {
        set_error("internal error");
    }
    return failure;
}

}  // namespace lectern
