// The data source's only log sink: the driver's log_info (wide text, level), used while the driver
// is bound and skipped otherwise. Levels: 0 driver events and capability reads, 1 information and
// capability changes, 2 waits, 3 errors, 7 the call trace. Every text ends in "\r\n".
#pragma once

#include <string>

namespace vlds {

constexpr int kLogDebug = 0;
constexpr int kLogInfo = 1;
constexpr int kLogWait = 2;
constexpr int kLogError = 3;
constexpr int kLogTrace = 7;

// Whether log_info is bound: formatting can be skipped when it is not.
bool driverLogBound();

void logText(int level, const std::wstring& text);
// printf-style wide formatting (%ls for wide texts) into a buffer of the formatted length.
void logFormat(int level, const wchar_t* format, ...);
// A fixed text at level 1.
void logDriverMessage(const std::wstring& text);

// Formats like swprintf into a string of exactly the needed length.
std::wstring formatWide(const wchar_t* format, ...);

} // namespace vlds
