// Keeps C++ exceptions inside the C exports of the threads, pipes and codec services.
#pragma once

#include "VLBase.h"

#include <new>

namespace vl::base {

// Runs body (which answers a result code) and maps an escaping exception to a result code:
// exhausted memory to VL_OUT_OF_MEMORY, anything else to VL_FAILURE.
template <class Body>
int shimGuarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return VL_OUT_OF_MEMORY;
    } catch (...) {
        return VL_FAILURE;
    }
}

} // namespace vl::base
