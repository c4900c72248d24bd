/*
 * Runs libcurl's global set-up behind a once flag.
 */
#include "CurlHandles.h"

#include <mutex>

namespace vlversion {

void ensureCurlGlobalInit() {
    static std::once_flag once;
    // Concurrent first callers wait here until set-up returns.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

} // namespace vlversion
