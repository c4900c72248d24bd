// Keeps C++ exceptions inside the C exports of the suite's libraries.
#pragma once

#include <new>

namespace vl {

// Runs the body of a C export (which answers a result code) and maps an escaping exception to a
// result code: exhausted memory to 2 (out of memory), anything else to `otherwise` (1, failure,
// unless the library has a code of its own).
template <class Body>
int guardedExport(Body&& body, int otherwise = 1) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return 2;
    } catch (...) {
        return otherwise;
    }
}

} // namespace vl
