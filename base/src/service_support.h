// Helpers shared by the C exports of the logger, profile, folder and loader services.
#pragma once

#include "VLBase.h"
#include "vl_export_guard.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace vl::base {

using vl::guardedExport;

// Copies a text with its terminator into a caller's buffer only when all of it fits; else the buffer
// is left untouched and the answer is VL_FAILURE.
inline int copyWhole(std::string_view text, char* buffer, unsigned int length) {
    if (text.size() >= length) return VL_FAILURE;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return VL_OK;
}

inline bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The last slash; only a path without any slash is searched for a backslash, which is an ordinary
// file name byte on this system.
inline size_t lastSeparator(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash != std::string_view::npos ? slash : path.rfind('\\');
}

} // namespace vl::base
