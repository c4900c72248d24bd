/*
 * Asks the version server for its switches, a serial number check and version lists, and uploads
 * crash files. Each request builds its URL, makes the exchange and then fills the caller's output
 * from the "data" members of the answer, passing over values of an unexpected type. The returned
 * result comes from the exchange alone, so 0 does not prove that the output was filled.
 */
#include "ServerRequests.h"

#include "HttpClient.h"
#include "ServerAnswer.h"
#include "ServiceSettings.h"

#include <cstring>

namespace vlversion {
namespace {

// A switch the answer does not name keeps its earlier value, and of repeated ones the last wins.
// JSON true gives 1, but the text "1" gives 0, as integerValueOf reads only numbers and booleans.
void setSwitchesFrom(const cJSON* data, VersionServerConfig& config) {
    if (!cJSON_IsObject(data)) return;
    for (const cJSON* item = data->child; item; item = item->next) {
        if (!item->string) continue;
        if (std::strcmp(item->string, "report_switch") == 0) config.usageReport = integerValueOf(item);
        if (std::strcmp(item->string, "collapse_switch") == 0) config.crashReport = integerValueOf(item);
        if (std::strcmp(item->string, "device_info_switch") == 0) config.deviceInfo = integerValueOf(item);
    }
}

// One entry from one element of "data": members of the wrong type are ignored.
VersionInfo versionInfoFrom(const cJSON* element) {
    // An element that is no object still yields an entry with the default values, so the list
    // grows by one for each array element.
    VersionInfo info;
    if (!cJSON_IsObject(element)) return info;
    for (const cJSON* item = element->child; item; item = item->next) {
        if (!item->string || !cJSON_IsString(item)) continue;
        const char* key = item->string;
        const char* text = item->valuestring;
        if (std::strcmp(key, "v") == 0) info.version = text;
        if (std::strcmp(key, "desc") == 0) info.desc = text;
        if (std::strcmp(key, "bug") == 0) info.bug = text;
        if (std::strcmp(key, "full") == 0) info.url = text;
        if (std::strcmp(key, "md5") == 0) info.md5 = text;
        // The size is expected as text: a JSON number was already skipped by the string test
        // above. "1024" gives 1024 and "1.5" gives 1.
        if (std::strcmp(key, "size") == 0) info.size = decimalValueOf(text);
    }
    return info;
}

// Appends to entries without clearing them, so what the caller already holds stays in front.
int requestVersionList(const std::string& url, std::vector<VersionInfo>& entries, const AbortCheck& abort) {
    JsonAnswer answer = getJson(url, abort);
    forEachMember(answer.root.get(), "data", [&](const cJSON* data) {
        if (!cJSON_IsArray(data)) return;
        for (const cJSON* element = data->child; element; element = element->next)
            entries.push_back(versionInfoFrom(element));
    });
    return answer.result;
}

} // namespace

int fetchServerSetting(VersionServerConfig& config, const AbortCheck& abort) {
    // Reset before the exchange, so that without a usable answer the switches are 0 and not left
    // from an earlier call.
    config = VersionServerConfig{0, 0, 0};
    JsonAnswer answer = getJson(serverAddress() + "/api/ver/setting", abort);
    forEachMember(answer.root.get(), "data", [&](const cJSON* data) { setSwitchesFrom(data, config); });
    return answer.result;
}

int checkBlackList(const std::string& sn, int& inList, const AbortCheck& abort) {
    inList = 0;
    JsonAnswer answer = getJson(serverAddress() + "/api/check?sn=" + percentEncoded(sn), abort);
    forEachMember(answer.root.get(), "data", [&](const cJSON* data) {
        // Only a JSON false marks the serial number as listed. A missing answer leaves inList at 0
        // as well, so the caller needs the result to tell "not listed" from "not known".
        if (cJSON_IsFalse(data)) inList = 1;
    });
    return answer.result;
}

int requestAppVersionList(const std::string& appName, const std::string& oemName,
                          std::vector<VersionInfo>& entries, const AbortCheck& abort) {
    // Each value is encoded by itself, since a raw "&" would start a new parameter: "A&B" is sent
    // as "A%26B".
    std::string url = serverAddress() + "/api/ver?app=" + percentEncoded(appName) +
                      "&oem=" + percentEncoded(oemName) + "&cpu=" + percentEncoded(cpuText()) +
                      "&sys=" + percentEncoded(kSystemText);
    return requestVersionList(url, entries, abort);
}

int requestDriverVersionList(const std::string& devType, std::vector<VersionInfo>& entries,
                             const AbortCheck& abort) {
    return requestVersionList(serverAddress() + "/api/ver?app=Driver&dev_type=" + percentEncoded(devType),
                              entries, abort);
}

int uploadCrashFile(const std::string& crashFilePath, std::string& url, const AbortCheck& abort) {
    // Cleared first, so a failed upload cannot leave an earlier address in url.
    url.clear();
    JsonAnswer answer = postCrashFile(serverAddress() + "/api/coollapse/upload", crashFilePath, abort);
    forEachMember(answer.root.get(), "data", [&](const cJSON* data) {
        if (!cJSON_IsObject(data)) return;
        forEachMember(data, "url", [&](const cJSON* item) {
            if (cJSON_IsString(item)) url = item->valuestring;
        });
    });
    return answer.result;
}

} // namespace vlversion
