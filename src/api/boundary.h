// The one wrapper at the C boundary: runs an entry point's body and turns
// any escaping exception (std::bad_alloc included) into the documented
// failure result with a last-error line.
#pragma once

#include <exception>
#include <new>

#include "api/error.h"

namespace lectern {

template <typename R, typename F>
R guarded(R failure, F&& body) noexcept {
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
