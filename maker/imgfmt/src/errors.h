// Result codes of the library and the exception that carries one out of the codecs.
#pragma once

#include <stdexcept>
#include <string>

namespace vl::imgfmt {

enum ResultCode : int {
    kOk = 0,
    kFailure = 1,
    kOutOfMemory = 2,
    kInvalidArgument = 3,
    kCannotWrite = 4,
    kFileMissing = 9,
    kBadData = 11,
    kFormatError = 0x2001,
};

class FormatError : public std::runtime_error {
public:
    FormatError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

[[noreturn]] inline void fail(int code, const std::string& what) {
    throw FormatError(code, what);
}

// Runs body and turns what it throws into a result code, so that no exception leaves a C export.
template <class Body>
int guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const FormatError& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kFormatError;
    }
}

} // namespace vl::imgfmt
