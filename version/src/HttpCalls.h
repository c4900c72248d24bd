// The table through which libVLVersion.so makes its HTTP exchanges in libVLVersionHttp.so
// (HttpClient.h tells what each does). Both are built from this tree together.
#pragma once

#include "HttpClient.h"

namespace vlversion {

struct HttpCalls {
    JsonAnswer (*getJson)(const std::string& url, const AbortCheck& abort);
    JsonAnswer (*postJson)(const std::string& url, const cJSON& body, const AbortCheck& abort);
    JsonAnswer (*postCrashFile)(const std::string& url, const std::string& filePath, const AbortCheck& abort);
    int (*downloadToFile)(const std::string& url, const std::string& localPath, VLHttpDownloadFunc func,
                          void* param);
};

} // namespace vlversion

extern "C" {
// The one export of libVLVersionHttp.so: the table, libcurl's global set-up done.
const vlversion::HttpCalls* VLVersionHttp_Calls(void);
typedef const vlversion::HttpCalls* (*VLVersionHttpCallsFunc)(void);
}
