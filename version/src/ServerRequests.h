// The requests whose answers carry data: the switches, the black list, the version lists and the
// crash upload. Each answers 0 or 1 by the server's success rule, or VL_SERVER_UNREACHABLE when no
// answer came; abort may end a request early (it then answers 1).
#pragma once

#include "HttpClient.h"
#include "VLVersion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vlversion {

// One entry of a version list as the server gave it.
struct VersionInfo {
    std::string version;
    std::string desc;
    std::string bug;
    std::string url;
    int64_t size = 0;
    std::string md5;
};

// GET "/api/ver/setting": the switches of "data", 0 for every one the answer did not give,
// whatever its "code" says.
int fetchServerSetting(VersionServerConfig& config, const AbortCheck& abort = {});

// GET "/api/check?sn=": inList 1 when "data" is false (the serial number is black-listed).
int checkBlackList(const std::string& sn, int& inList, const AbortCheck& abort = {});

// GET "/api/ver?app=&oem=&cpu=&sys=": the application's versions in the server's order.
int requestAppVersionList(const std::string& appName, const std::string& oemName,
                          std::vector<VersionInfo>& entries, const AbortCheck& abort = {});

// GET "/api/ver?app=Driver&dev_type=": the scanner driver's versions.
int requestDriverVersionList(const std::string& devType, std::vector<VersionInfo>& entries,
                             const AbortCheck& abort = {});

// POST of the crash file to "/api/coollapse/upload": url gets "data"."url" of the answer.
int uploadCrashFile(const std::string& crashFilePath, std::string& url, const AbortCheck& abort = {});

} // namespace vlversion
