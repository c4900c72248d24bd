/*
 * Exchanges the custom capabilities with an open source, every request going through
 * capabilityRequest on the connection of that source. Reads go through getCurrent, which sends no
 * container and owns the one that comes back until its value has been copied out. Settings, resets
 * and log requests go through sendContainer, which sends a container built here and frees it after
 * the call. The device information is driven by a table that pairs a capability with a place in
 * the caller's record. No state is kept here between calls.
 */
#include "DeviceCapabilities.h"

#include "GlobalContainer.h"
#include "OpenSource.h"

#include <cstddef>
#include <cstring>

namespace vl::twain {

namespace {

// Longest user name or password a TW_STR32 item holds with its terminator.
constexpr std::size_t kMaxLoginText = sizeof(TW_STR32) - 1;
// Longest log path a TW_STR255 holds with its terminator.
constexpr std::size_t kMaxLogPath = sizeof(TW_STR255) - 1;

// One field of VLTwainDeviceCustomInfo and the capability that fills it, in the order they are asked.
struct InfoField {
    TW_UINT16 cap;
    // Byte position in the record, which lets one loop fill members of different types.
    std::size_t offset;
    std::size_t size; // of a text field; 0 for an integer
};

#define VL_INT_FIELD(cap, member)                                                                            \
    { cap, offsetof(VLTwainDeviceCustomInfo, member), 0 }
#define VL_TEXT_FIELD(cap, member)                                                                           \
    { cap, offsetof(VLTwainDeviceCustomInfo, member), sizeof(VLTwainDeviceCustomInfo::member) }

// A new member needs a row here and a new size in the assertion below; a member without a row
// stays zero.
const InfoField kInfoFields[] = {
    VL_INT_FIELD(0x8852, intCap8852),
    VL_INT_FIELD(0x8853, intCap8853),
    VL_TEXT_FIELD(CUSTCAP_SERIAL_NUMBER, serialNumber),
    VL_TEXT_FIELD(0x8855, strCap8855),
    VL_TEXT_FIELD(0x8857, strCap8857),
    VL_TEXT_FIELD(0x8858, strCap8858),
    VL_TEXT_FIELD(0x8859, strCap8859),
    VL_TEXT_FIELD(CUSTCAP_DRIVER_VERSION, driverVersion),
    VL_TEXT_FIELD(CUSTCAP_VENDOR, vendor),
    VL_TEXT_FIELD(CUSTCAP_COPYRIGHT, copyright),
    VL_TEXT_FIELD(CUSTCAP_COMPANY_WEBSITE, companyWebsite),
    VL_TEXT_FIELD(CUSTCAP_COMPANY_TELEPHONE, companyTelephone),
    VL_TEXT_FIELD(CUSTCAP_COMPANY_ADDRESS, companyAddress),
    VL_TEXT_FIELD(CUSTCAP_COMPANY_GPS, companyGps),
    VL_INT_FIELD(CUSTCAP_ROLLER_COUNT, rollerCount),
    VL_INT_FIELD(0x8849, intCap8849),
};

#undef VL_INT_FIELD
#undef VL_TEXT_FIELD

// The caller provides the record and getDeviceCustomInfo zeroes all of it, so a changed layout has
// to stop the build instead of writing past the caller's memory.
static_assert(sizeof(VLTwainDeviceCustomInfo) == 1072, "device information record");

// MSG_GETCURRENT of a capability with no container; the answer's container, owned, when it succeeds.
struct CurrentValue {
    TW_UINT16 returnCode;
    GlobalContainer container;
};

CurrentValue getCurrent(VLTwainDS ds, TW_UINT16 cap) {
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, nullptr};
    const TW_UINT16 rc = capabilityRequest(ds, MSG_GETCURRENT, capability);
    // A container that comes with a refusal is freed as well.
    return {rc, GlobalContainer(capability.hContainer)};
}

// Relies on the record having been zeroed: a text that cannot be read or does not fit leaves its
// field empty, and is never cut short.
void fillField(VLTwainDeviceCustomInfo* info, const InfoField& field, TW_HANDLE container) {
    auto* target = reinterpret_cast<unsigned char*>(info) + field.offset;
    if (field.size == 0) {
        const std::int32_t value = readIntegerValue(container).value_or(0);
        // Copies four bytes, so a member listed with VL_INT_FIELD has to be 32 bits wide.
        std::memcpy(target, &value, sizeof(value));
        return;
    }
    const std::optional<std::string> text = readStr255Value(container);
    // The terminator needs a byte too: a field of N bytes takes at most N - 1 characters.
    if (!text || text->size() >= field.size) return;
    std::memcpy(target, text->c_str(), text->size() + 1);
}

// Sends a container the library built; 1 when it could not be built.
int sendContainer(VLTwainDS ds, TW_UINT16 msg, TW_UINT16 cap, TW_UINT16 conType, GlobalContainer container) {
    if (!container) return VL_FAILURE;
    // Only the handle is lent to the request; the block stays owned by the parameter and is freed
    // when this function returns.
    TW_CAPABILITY capability{cap, conType, container.get()};
    return capabilityRequest(ds, msg, capability) == TWRC_SUCCESS ? VL_OK : VLTWAIN_ERR_FAIL;
}

} // namespace

int getDeviceCustomInfo(VLTwainDS ds, VLTwainDeviceCustomInfo* info) {
    std::memset(info, 0, sizeof(*info));
    // A capability the source refuses leaves its field zero and the loop goes on. The result is
    // VL_OK even then, so a caller cannot tell a refused integer from a real 0.
    for (const InfoField& field : kInfoFields) {
        CurrentValue answer = getCurrent(ds, field.cap);
        if (answer.returnCode == TWRC_SUCCESS) fillField(info, field, answer.container.get());
    }
    return VL_OK;
}

// The three failures have different codes: VLTWAIN_ERR_FAIL when the source refuses, VL_FAILURE
// when its answer is not a readable text, VL_INVALID_ARG when the buffer is too small. A name of
// 10 characters needs bufLen 11. The buffer is written only on success.
int getDeviceName(VLTwainDS ds, char* buf, unsigned int bufLen) {
    CurrentValue answer = getCurrent(ds, CUSTCAP_DEVICE_NAME);
    if (answer.returnCode != TWRC_SUCCESS) return VLTWAIN_ERR_FAIL;
    const std::optional<std::string> name = readStr255Value(answer.container.get());
    if (!name) return VL_FAILURE;
    if (name->size() >= bufLen) return VL_INVALID_ARG;
    std::memcpy(buf, name->c_str(), name->size() + 1);
    return VL_OK;
}

int login(VLTwainDS ds, const char* user, const char* password) {
    // Checked before the container is built, because makeStr32Pair would answer a long text with
    // an empty owner, which sendContainer reports as VL_FAILURE.
    if (std::strlen(user) > kMaxLoginText || std::strlen(password) > kMaxLoginText) return VL_INVALID_ARG;
    return sendContainer(ds, MSG_SET, CUSTCAP_ADMIN_LOGIN, TWON_ARRAY, makeStr32Pair(user, password));
}

int logout(VLTwainDS ds) {
    return sendContainer(ds, MSG_SET, CUSTCAP_ADMIN_LOGOUT, TWON_ARRAY, makeStr32Pair("", ""));
}

int clearRollerCount(VLTwainDS ds) {
    return sendContainer(ds, MSG_RESET, CUSTCAP_ROLLER_COUNT, TWON_ONEVALUE, makeInt32Value(0));
}

// The request is a get, yet it carries a container: that is how the path reaches the source.
int fetchLog(VLTwainDS ds, TW_UINT16 cap, const char* filePath) {
    if (std::strlen(filePath) > kMaxLogPath) return VL_INVALID_ARG;
    return sendContainer(ds, MSG_GETCURRENT, cap, TWON_ONEVALUE, makeStr255Value(filePath));
}

int clearLog(VLTwainDS ds, TW_UINT16 cap) {
    return sendContainer(ds, MSG_RESET, cap, TWON_ONEVALUE, makeStr255Value(""));
}

} // namespace vl::twain
