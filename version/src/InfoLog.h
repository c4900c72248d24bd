// Lines of the version client in the VLBase info log.
#pragma once

#include <VLBase.h>

namespace vlversion {

inline constexpr int kLogError = VLBASE_INFOTYPE_ERROR;
inline constexpr int kLogDescription = VLBASE_INFOTYPE_DESC;

// Formats one line and hands it to the program's info log; the log cuts it to its own limit.
void writeLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace vlversion
