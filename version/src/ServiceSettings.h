// Where the version server is and how long a request may take.
#pragma once

#include <string>

namespace vlversion {

// Base address of the version server, "http://host:port" without a trailing slash:
// the library's constant, or $VLVERSION_SERVER when it is set.
std::string serverAddress();

// Limit for the whole of a JSON request or the crash upload, in milliseconds:
// kDefaultRequestTimeoutMs, or $VLVERSION_TIMEOUT_MS when it is set.
long requestTimeoutMs();

// A download that receives less than kStallBytesPerSecond for this many seconds fails:
// kDefaultDownloadStallSeconds, or $VLVERSION_TIMEOUT_MS (rounded up to seconds) when it is set.
long downloadStallSeconds();

// Processor and system texts the requests send.
const char* cpuText();
inline constexpr const char* kSystemText = "Windows";

inline constexpr long kConnectTimeoutSeconds = 2;
inline constexpr long kDefaultRequestTimeoutMs = 15000;
inline constexpr long kDefaultDownloadStallSeconds = 30;
inline constexpr long kStallBytesPerSecond = 1024;

} // namespace vlversion
