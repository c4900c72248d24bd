// The records the version server collects: application records ("/api/recode"), device
// statistics ("/api/bhs"), device information ("/api/info") and usage ("/api/behaviors").
// Each post answers 0 or 1 by the server's success rule, or VL_SERVER_UNREACHABLE when no answer
// came; abort may end a post early (it then answers 1).
#pragma once

#include "HttpClient.h"

#include <string>

namespace vlversion {

enum class AppRecordType { Install = 1, Uninstall = 2, Crash = 3, Feedback = 4 };

struct AppRecord {
    AppRecordType type = AppRecordType::Install;
    std::string appName;
    std::string oemName;
    std::string desc;
    std::string crashData;    // crash records: the address the crash upload returned
    std::string crashAddress; // crash records
    std::string content;      // feedback records
    std::string contact;      // feedback records
};

struct DeviceStrings {
    std::string devName;
    std::string sn;
    std::string devType;
    std::string fw;
};

// The counters of one "/api/bhs" record: what the message does not set stays at these defaults.
struct DeviceCounters {
    int start = 0;
    int close = 0;
    int scan = 0;
    int clean = 0;
    int count = -1;
    int pages = -1;
    int stuck = 0;
};

struct UserFlags {
    int powerOn = 0;
    int powerOff = 0;
    int login = 0;
    int logout = 0;
};

int postAppRecord(const AppRecord& record, const AbortCheck& abort = {});
int postDeviceStatistics(const DeviceStrings& device, const DeviceCounters& counters,
                         const AbortCheck& abort = {});
int postDeviceInfo(const DeviceStrings& device, int lock, const AbortCheck& abort = {});
int postUserBehaviours(const std::string& appName, const std::string& oemName, const UserFlags& flags,
                       const AbortCheck& abort = {});

} // namespace vlversion
