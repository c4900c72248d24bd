// Keeps C++ exceptions inside the C exports of the suite's libraries.
#pragma once

#include <new>

namespace vl {

namespace export_guard_detail {

template <class Body>
int answerCodedErrors(Body& body) {
    return body();
}

// Answers the code of the first listed error type the body throws; anything else passes on.
template <class CodedError, class... MoreCodedErrors, class Body>
int answerCodedErrors(Body& body) {
    try {
        return answerCodedErrors<MoreCodedErrors...>(body);
    } catch (const CodedError& error) {
        return error.code();
    }
}

} // namespace export_guard_detail

// Runs the body of a C export (which answers a result code) and maps an escaping exception to a
// result code: an exception of one of the CodedErrors types to its code(), exhausted memory to
// `outOfMemory` (2 unless the library numbers it otherwise), anything else to `otherwise` (1,
// failure, unless the library has a code of its own).
//   return vl::guardedExport([&] { ...; return 0; });
//   return vl::guardedExport<FormatError>([&] { ... }, kFormatError);
template <class... CodedErrors, class Body>
int guardedExport(Body&& body, int otherwise = 1, int outOfMemory = 2) noexcept {
    try {
        return export_guard_detail::answerCodedErrors<CodedErrors...>(body);
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    } catch (...) {
        return otherwise;
    }
}

} // namespace vl
