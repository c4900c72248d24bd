// Result codes of the library and the exception that carries one out of the processing code.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace vl::imgproc {

enum ResultCode : int {
    kOk = 0,
    kOutOfMemory = 2,
    kInvalidArgument = 3,
    kProcessFailed = 0x3001,
    kOcrInitFailed = 0x3002,
    kOcrFailed = 0x3003,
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

// Runs the body of a C export and turns what it throws into a result code; `otherwise` is the code
// of anything unexpected (the export's own failure code).
template <class Body>
int guarded(Body&& body, int otherwise = kProcessFailed) noexcept {
    try {
        return body();
    } catch (const ProcessError& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return otherwise;
    }
}

} // namespace vl::imgproc
