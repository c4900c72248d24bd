// libVLVersionHttp.so: the HTTP exchanges of HttpClient.cpp for libVLVersion.so, which loads this
// library with its first exchange (HttpLibrary.cpp).
#include "HttpCalls.h"

namespace {

const vlversion::HttpCalls kCalls{vlversion::getJson, vlversion::postJson, vlversion::postCrashFile,
                                  vlversion::downloadToFile};

} // namespace

extern "C" __attribute__((visibility("default"))) const vlversion::HttpCalls* VLVersionHttp_Calls(void) {
    vlversion::ensureCurlGlobalInit();
    return &kCalls;
}
