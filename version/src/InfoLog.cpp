/*
 * Builds a printf-style line at its full length in memory and passes the finished text to the
 * VLBase info log.
 */
#include "InfoLog.h"

#include <VLBase.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace vlversion {

void writeLog(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring the length uses up an argument list, so the second pass needs its own.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    // Passed through "%s", so a percent sign in the text is not read as a format.
    VLBase_WriteInfo(static_cast<unsigned>(level), "%s", text.c_str());
}

} // namespace vlversion
