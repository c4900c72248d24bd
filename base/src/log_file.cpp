// Log files opened for appending and the console: the outputs of the info logger, also open to
// programs on their own.
#include "service_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/uio.h>
#include <unistd.h>

struct VLLogRecord {
    FILE* stream;
};

// The console of a Linux process is its standard output; nothing is allocated for it.
struct VLConsoleRecord {
    int outputFd;
};

using namespace vl::base;

namespace {

// The text and its line end go out in one call, so lines of different writers do not mix.
void writeLine(int fd, const char* text) {
    iovec parts[2] = {{const_cast<char*>(text), std::strlen(text)}, {const_cast<char*>("\r\n"), 2}};
    size_t pending = parts[0].iov_len + 2;
    int first = 0;
    while (pending > 0) {
        ssize_t written = writev(fd, parts + first, 2 - first);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        pending -= static_cast<size_t>(written);
        for (size_t left = static_cast<size_t>(written); left > 0 && first < 2;) {
            size_t step = std::min(left, parts[first].iov_len);
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + step;
            parts[first].iov_len -= step;
            left -= step;
            if (parts[first].iov_len == 0) ++first;
        }
    }
}

} // namespace

extern "C" VLBASE_API int VLBase_OpenLog(const char* path, VLLog* log) {
    if (!path || !log) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        // Binary mode: the line end CR LF is written explicitly.
        FILE* stream = std::fopen(path, "a+be");
        if (!stream) return VL_ACCESS_DENIED;
        *log = new VLLogRecord{stream};
        return VL_OK;
    });
}

extern "C" VLBASE_API int VLBase_CloseLog(VLLog log) {
    if (!log) return VL_INVALID_ARG;
    std::fclose(log->stream);
    delete log;
    return VL_OK;
}

extern "C" VLBASE_API int VLBase_WriteLog(VLLog log, const char* line) {
    if (!log || !line || !*line) return VL_INVALID_ARG;
    std::fseek(log->stream, 0, SEEK_END);
    std::fputs(line, log->stream);
    std::fputs("\r\n", log->stream);
    std::fflush(log->stream);
    return VL_OK;
}

extern "C" VLBASE_API int VLBase_GetLogFileSize(VLLog log, int64_t* size) {
    if (!log || !size) return VL_INVALID_ARG;
    if (std::fseek(log->stream, 0, SEEK_END) != 0) return VL_FAILURE;
    off_t end = ftello(log->stream);
    if (end < 0) return VL_FAILURE;
    *size = static_cast<int64_t>(end);
    return VL_OK;
}

extern "C" VLBASE_API int VLBase_OpenConsole(VLConsole* console) {
    if (!console) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        *console = new VLConsoleRecord{STDOUT_FILENO};
        return VL_OK;
    });
}

extern "C" VLBASE_API int VLBase_CloseConsole(VLConsole console) {
    if (!console) return VL_INVALID_ARG;
    delete console;
    return VL_OK;
}

extern "C" VLBASE_API int VLBase_WriteConsole(VLConsole console, const char* text) {
    if (!console || !text || !*text) return VL_INVALID_ARG;
    writeLine(console->outputFd, text);
    return VL_OK;
}
