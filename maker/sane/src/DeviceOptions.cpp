/*
 * Describes, reads and writes the options a device answers without its option table. describe
 * decides whether an id belongs here and which type it has; read starts from that answer and adds
 * the value, and write uses it to tell a read-only option from an unknown one. Fields of the
 * device are read under the model's lock, while counters and firmware come from the state the
 * model returns.
 */
#include "DeviceOptions.h"

#include <cstring>

#include "Model.h"
#include "StateStore.h"

namespace vlsane {
namespace {

// Two of the tests are id ranges, so any id placed between their bounds counts as a string option.
bool isStringOption(int32_t id) {
    return (id >= OptionDriverVersion && id <= OptionCompanyGps) ||
           (id >= OptionDeviceName && id <= OptionHardwareVersion) || id == OptionMotorVersion;
}

bool isIntOption(int32_t id) {
    return id == OptionDeviceId || id == OptionTrigger || id == OptionScanCount || id == OptionSpeedMode ||
           id == OptionLanguagePresence || id == OptionRollerCount || id == OptionDriverLog ||
           id == OptionDeviceLog;
}

} // namespace

// The language presence and the motor version depend on the device, so they are tested before the
// general groups, which would accept both ids on any device. Either output pointer may be null,
// and neither is written when the answer is false.
bool DeviceOptions::describe(int32_t id, int32_t* type, int32_t* constraint) {
    const auto locked = model_.lock();
    int32_t foundType = 0;
    if (id == OptionLanguagePresence) {
        if (!device_.option(OptionLanguage)) return false;
        foundType = ValueInt32;
    } else if (id == OptionMotorVersion && !device_.supports("motorVersion")) {
        return false;
    } else if (isStringOption(id)) {
        foundType = ValueString;
    } else if (isIntOption(id)) {
        foundType = ValueInt32;
    } else if (id == OptionAdminLogin || id == OptionAdminLogout) {
        foundType = ValueRecord;
    } else {
        return false;
    }
    if (type) *type = foundType;
    if (constraint) *constraint = ConstraintNone;
    return true;
}

std::optional<OptionSpec> DeviceOptions::read(int32_t id) {
    int32_t type = 0;
    // Sign-in and sign-out are records that can only be written, so they have no value to return.
    if (!describe(id, &type, nullptr) || type == ValueRecord) return std::nullopt;
    // State and driver version are copied before the lock is taken, so neither call runs while
    // this method holds it.
    const DeviceState current = model_.state(device_);
    const std::string driverVersion = model_.driverVersion();
    const auto locked = model_.lock();
    OptionSpec option;
    option.id = id;
    option.type = type;
    option.writable = false;
    OptionValue& value = option.current;
    switch (id) {
    case OptionDeviceId:
        value.i = static_cast<int32_t>(device_.spec.deviceId);
        break;
    case OptionDriverVersion:
        value.s = driverVersion;
        break;
    case OptionScanCount:
        value.i = current.scanCount;
        break;
    case OptionSpeedMode:
        value.i = device_.spec.speedMode;
        break;
    case OptionDeviceName:
        value.s = device_.spec.name;
        break;
    case OptionFirmwareNumber:
        value.s = current.firmware;
        break;
    case OptionSerialNumber:
        value.s = device_.spec.serial;
        break;
    case OptionModel:
        value.s = device_.spec.model;
        break;
    case OptionHardwareVersion:
        value.s = device_.spec.hardwareVersion;
        break;
    case OptionMotorVersion:
        value.s = device_.spec.motorVersion;
        break;
    case OptionRollerCount:
        value.i = current.rollerCount;
        break;
    case OptionLanguagePresence:
        // Always 1 here: describe has already refused the id for a device without a language
        // option.
        value.i = 1;
        break;
    default:
        // Takes the company texts, and also the ids without a case of their own. Where the device
        // has no text for the id, the value stays as OptionSpec created it.
        if (device_.spec.companyTexts.count(id)) value.s = device_.spec.companyTexts.at(id);
        break;
    }
    option.defaultValue = option.current;
    return option;
}

int32_t DeviceOptions::write(int32_t id, void* value) {
    // Sign-out is the one option that carries no data, so only it may come with a null value.
    if (!value && id != OptionAdminLogout) return StatusInvalid;
    int32_t number = 0;
    // memcpy spares the caller any alignment. The copy happens before the id is examined, so every
    // id except the two sign-in ones needs four readable bytes, even if it is then refused.
    if (value && id != OptionAdminLogin && id != OptionAdminLogout)
        std::memcpy(&number, value, sizeof(number));
    switch (id) {
    case OptionTrigger:
        return StatusGood;
    case OptionAdminLogin: {
        // The record is two fields of 32 bytes, user name then password, so 64 bytes must be
        // readable. strnlen ends a field at its first zero or at 32, so a name filling all 32
        // bytes needs no terminator.
        const char* record = static_cast<const char*>(value);
        const std::string user(record, strnlen(record, 32));
        const std::string password(record + 32, strnlen(record + 32, 32));
        const auto locked = model_.lock();
        return user == device_.spec.adminUser && password == device_.spec.adminPassword ? StatusGood
                                                                                        : StatusAccessDenied;
    }
    case OptionAdminLogout:
        return StatusGood;
    case OptionRollerCount:
        if (!device_.supports("rollerCount")) return StatusUnsupported;
        // The counter can only be reset: 0 is accepted and any other number is invalid.
        if (number != 0) return StatusInvalid;
        return model_.updateState(device_, [](DeviceState& state) { state.rollerCount = 0; }) ? StatusGood
                                                                                              : StatusIoError;
    case OptionDriverLog: {
        if (number != 0) return StatusInvalid;
        model_.clearDriverLog();
        return StatusGood;
    }
    case OptionDeviceLog: {
        if (number != 0) return StatusInvalid;
        // The device's log is changed directly, so the lock is taken here; the driver's log is
        // cleared through the model instead.
        const auto locked = model_.lock();
        device_.deviceLog.clear();
        return StatusGood;
    }
    default:
        // An id that describe knows is read-only here, so writing OptionModel gives
        // StatusAccessDenied. An id it does not know, or a motor version the device lacks, gives
        // StatusUnsupported.
        return describe(id, nullptr, nullptr) ? StatusAccessDenied : StatusUnsupported;
    }
}

bool DeviceOptions::writeLog(int32_t id, const std::string& path) {
    std::string text;
    if (id == OptionDriverLog) {
        text = model_.driverLog();
    } else if (id == OptionDeviceLog) {
        // The lock covers only the copy of the text and is gone before the file is written.
        const auto locked = model_.lock();
        text = device_.deviceLog;
    } else {
        return false;
    }
    return !path.empty() && writeFileAtomically(path, text);
}

} // namespace vlsane
