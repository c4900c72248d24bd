/*
 * Settles where the version server is and how long its requests may take, with the two environment
 * variables winning over built-in defaults; they are read anew on each call.
 */
#include "ServiceSettings.h"

#include <cstdlib>
#include <string>

namespace vlversion {
namespace {

constexpr const char* kServerAddress = "http://version.vorlascan.com:50080";

// A positive number of milliseconds from $VLVERSION_TIMEOUT_MS, or 0 when it is unset or invalid.
long timeoutOverrideMs() {
    const char* text = std::getenv("VLVERSION_TIMEOUT_MS");
    if (!text || !*text) return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot read, so "15s" leaves end on the "s" and is
    // invalid, as are "0" and "-5".
    if (*end != '\0' || value <= 0) return 0;
    return value;
}

} // namespace

std::string serverAddress() {
    const char* text = std::getenv("VLVERSION_SERVER");
    std::string address = (text && *text) ? text : kServerAddress;
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

long requestTimeoutMs() {
    long overrideMs = timeoutOverrideMs();
    return overrideMs ? overrideMs : kDefaultRequestTimeoutMs;
}

long downloadStallSeconds() {
    long overrideMs = timeoutOverrideMs();
    // 1500 ms gives (1500 + 999) / 1000 = 2 seconds; plain division would turn 500 ms into 0.
    return overrideMs ? (overrideMs + 999) / 1000 : kDefaultDownloadStallSeconds;
}

const char* cpuText() {
    return sizeof(void*) == 4 ? "x86" : "x64";
}

} // namespace vlversion
