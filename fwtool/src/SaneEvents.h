// Reading the driver's device records.
#pragma once

#include <QString>

struct DeviceArrival {
    QString name;
    bool opened = false; // the device arrived again while this process has it open
};

// Name (empty for a null name) and the opened flag of a device record of events 4 and 5.
DeviceArrival decodeDeviceRecord(const void* record);
