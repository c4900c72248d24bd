/*
 * Turns records into JSON bodies and posts each kind to its own path on the version server,
 * answering with the result of the exchange. A small builder collects the members and remembers
 * whether one failed, so the post functions chain their calls unchecked and the test is made once,
 * just before sending. Where a record carries the computer's identity or the installed version,
 * these are read at the time of the post, not when the record was queued.
 */
#include "Records.h"

#include "HttpClient.h"
#include "InstalledApp.h"
#include "MachineIdentity.h"
#include "ServiceSettings.h"

#include <initializer_list>
#include <utility>

namespace vlversion {
namespace {

// A JSON object whose members are added in the order the server's records list them; a member
// that cannot be allocated makes the whole body null.
class JsonBody {
public:
    JsonBody() : root_(cJSON_CreateObject()) {}

    JsonBody& text(const char* key, const std::string& value) {
        add(key, cJSON_CreateString(value.c_str()));
        return *this;
    }
    JsonBody& number(const char* key, int value) {
        add(key, cJSON_CreateNumber(value));
        return *this;
    }
    // The body, or null when some member could not be made.
    const cJSON* get() const { return complete_ ? root_.get() : nullptr; }

private:
    // cJSON_AddItemToObject takes ownership only when it succeeds, so a refused item must be
    // deleted here; cJSON_Delete accepts null, which covers an item that could not be created.
    // Once false, complete_ stays false, whatever is added later.
    void add(const char* key, cJSON* item) {
        if (!root_ || !item || !cJSON_AddItemToObject(root_.get(), key, item)) {
            cJSON_Delete(item);
            complete_ = false;
        }
    }

    JsonPtr root_;
    // Reads root_, so it must stay declared after it: members are initialised in the order of
    // declaration.
    bool complete_ = root_ != nullptr;
};

// An incomplete body answers 1 without contacting the server, so a record with missing members is
// not sent.
int post(const char* path, const JsonBody& body, const AbortCheck& abort) {
    if (!body.get()) return 1;
    return postJson(serverAddress() + path, *body.get(), abort).result;
}

} // namespace

int postAppRecord(const AppRecord& record, const AbortCheck& abort) {
    MachineIdentity identity = currentMachineIdentity();
    JsonBody body;
    // The enumerator's own number is sent, 3 for a crash, so renumbering AppRecordType would
    // change what the server receives.
    body.number("type", static_cast<int>(record.type))
        .text("mac", identity.mac)
        .text("localid", identity.localid)
        .text("v", readOemAppVersion(record.appName, record.oemName))
        .text("desc", record.desc)
        .text("sys", kSystemText)
        .text("cpu", cpuText())
        .text("oem", record.oemName)
        .text("app", record.appName);
    // Other record types leave these members out altogether instead of sending them empty.
    if (record.type == AppRecordType::Crash)
        body.text("crashaddress", record.crashAddress).text("crash_data", record.crashData);
    if (record.type == AppRecordType::Feedback)
        body.text("contact", record.contact).text("content", record.content);
    return post("/api/recode", body, abort);
}

int postDeviceStatistics(const DeviceStrings& device, const DeviceCounters& counters,
                         const AbortCheck& abort) {
    JsonBody body;
    // All the counters go out with each record, set or not: a queued paper jam sends "stuck" 1,
    // "count" and "pages" -1 and the others 0.
    body.text("name", device.devName)
        .text("sn", device.sn)
        .text("type", device.devType)
        .text("fw", device.fw)
        .number("start", counters.start)
        .number("close", counters.close)
        .number("scan", counters.scan)
        .number("clean", counters.clean)
        .number("count", counters.count)
        .number("pages", counters.pages)
        .number("stuck", counters.stuck);
    return post("/api/bhs", body, abort);
}

int postDeviceInfo(const DeviceStrings& device, int lock, const AbortCheck& abort) {
    MachineIdentity identity = currentMachineIdentity();
    JsonBody body;
    // The device type is sent as "dev_type" here but as "type" in the statistics record, so the
    // two member lists cannot be shared.
    body.text("name", device.devName)
        .text("sn", device.sn)
        .text("dev_type", device.devType)
        .text("fw", device.fw)
        .text("mac", identity.mac)
        .text("localid", identity.localid)
        .number("lock", lock);
    return post("/api/info", body, abort);
}

int postUserBehaviours(const std::string& appName, const std::string& oemName, const UserFlags& flags,
                       const AbortCheck& abort) {
    MachineIdentity identity = currentMachineIdentity();
    JsonBody body;
    // The application goes under "app_name" here, not "app" as in the application record. A queued
    // login sends "login" 1 and the other flags 0.
    body.text("mac", identity.mac)
        .text("localid", identity.localid)
        .text("v", readOemAppVersion(appName, oemName))
        .text("sys", kSystemText)
        .text("cpu", cpuText())
        .text("oem", oemName)
        .text("app_name", appName)
        .number("power_on", flags.powerOn)
        .number("power_off", flags.powerOff)
        .number("login", flags.login)
        .number("logout", flags.logout);
    return post("/api/behaviors", body, abort);
}

} // namespace vlversion
