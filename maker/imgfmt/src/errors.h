// Result codes of the library and the exception that carries one out of the codecs.
#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>

#include "vl_export_guard.h"

namespace vl::imgfmt {

enum ResultCode : int {
    kOk = 0,
    kFailure = 1,
    kOutOfMemory = 2,
    kInvalidArgument = 3,
    kCannotWrite = 4,
    kFileMissing = 9,
    kLibraryMissing = 10, // a library of this module beside it cannot be loaded
    kBadData = 11,
    kDiskFull = 12,
    kNameTooLong = 13,
    kFolderMissing = 15,
    kFolderReadOnly = 16,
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

// The code of a failed write of a new file by its errno: 12 for a full disk, 13 for a name longer
// than the file system allows, 15 for a missing folder, 16 for a folder that may not be written
// (permissions, a read-only disk), else 4.
inline int writeFailureCodeOf(int error) {
    switch (error) {
    case ENAMETOOLONG:
        return kNameTooLong;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    case ENOENT:
    case ENOTDIR:
        return kFolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
        return kFolderReadOnly;
    default:
        return kCannotWrite;
    }
}

// The same for codecs that write through a sink, from the errno of the failed write.
inline int writeFailureCode() {
    return writeFailureCodeOf(errno);
}

// Runs the body of a C export: a FormatError answers its code, exhausted memory kOutOfMemory,
// anything else kFormatError.
template <class Body>
int guarded(Body&& body) noexcept {
    return vl::guardedExport<FormatError>(body, kFormatError, kOutOfMemory);
}

} // namespace vl::imgfmt
