// The options a device answers itself rather than from its option table (ids in DeviceOption):
// its identity and versions, the counters of its state file, the company texts, the two logs, the
// trigger and the administrator's sign-in and sign-out.
#ifndef VLSANE_DEVICE_OPTIONS_H
#define VLSANE_DEVICE_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>

#include "Config.h"

namespace vlsane {

class Model;
struct Device;

class DeviceOptions {
public:
    DeviceOptions(Model& model, Device& device) : model_(model), device_(device) {}

    // False for an id the device does not answer itself.
    bool describe(int32_t id, int32_t* type, int32_t* constraint);
    // The option with its value now, for reading; none for the write-only records and for ids
    // the device does not answer itself.
    std::optional<OptionSpec> read(int32_t id);
    // Answers a DriverStatus: most of these options are read-only (StatusAccessDenied).
    int32_t write(int32_t id, void* value);
    // Writes the driver's or the device's log to `path`; false for another id or a failed write.
    bool writeLog(int32_t id, const std::string& path);

private:
    Model& model_;
    Device& device_;
};

} // namespace vlsane

#endif
