/*
 * Formats wide printf-style texts and hands them to the driver's logging entry, looked up anew for
 * each message; with none bound, the message is dropped.
 */
#include "driver_log.h"

#include "driver_binding.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

namespace vlds {
namespace {

// Largest formatted line; longer results are dropped rather than cut (never hit by our formats).
constexpr std::size_t kMaxFormatted = 1 << 20;

std::wstring formatWideV(const wchar_t* format, va_list args) {
    std::vector<wchar_t> buffer(256);
    while (buffer.size() <= kMaxFormatted) {
        // vswprintf uses up the argument list it reads, so each try needs its own copy.
        va_list copy;
        va_copy(copy, args);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (written >= 0 && static_cast<std::size_t>(written) < buffer.size())
            return std::wstring(buffer.data(), static_cast<std::size_t>(written));
        // A negative result does not tell the needed length, so the size grows fourfold from 256
        // to at most 1048576, seven tries in all; a conversion error also ends in an empty string.
        buffer.resize(buffer.size() * 4);
    }
    return std::wstring();
}

} // namespace

bool driverLogBound() {
    return logInfoEntry() != nullptr;
}

void logText(int level, const std::wstring& text) {
    if (vlsane_log_info_fn logInfo = logInfoEntry()) logInfo(text.c_str(), level);
}

void logFormat(int level, const wchar_t* format, ...) {
    // Read once, so the null test and the call use the same pointer.
    vlsane_log_info_fn logInfo = logInfoEntry();
    if (!logInfo) return;
    va_list args;
    va_start(args, format);
    const std::wstring text = formatWideV(format, args);
    va_end(args);
    logInfo(text.c_str(), level);
}

void logDriverMessage(const std::wstring& text) {
    logText(kLogInfo, text);
}

std::wstring formatWide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = formatWideV(format, args);
    va_end(args);
    return text;
}

} // namespace vlds
