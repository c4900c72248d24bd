// Result codes of the library and the exception that carries one out of the processing code.
#pragma once

#include <stdexcept>
#include <string>

#include "vl_export_guard.h"

namespace vl::imgproc {

enum ResultCode : int {
    kOk = 0,
    kOutOfMemory = 2,
    kInvalidArgument = 3,
    kProcessFailed = 0x3001,
    kOcrInitFailed = 0x3002,
    kOcrFailed = 0x3003,
    kOcrStopped = 0x3004,
};

class ProcessError : public std::runtime_error {
public:
    ProcessError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

[[noreturn]] inline void fail(int code, const std::string& what) {
    throw ProcessError(code, what);
}

// Runs the body of a C export: a ProcessError answers its code, exhausted memory kOutOfMemory,
// anything else `otherwise` (the export's own failure code).
template <class Body>
int guarded(Body&& body, int otherwise = kProcessFailed) noexcept {
    return vl::guardedExport<ProcessError>(body, otherwise, kOutOfMemory);
}

} // namespace vl::imgproc
