/*
 * Turns the driver's untyped device record into a DeviceArrival that holds its own copy of the
 * name; a null record gives an empty, unopened arrival.
 */
#include "SaneEvents.h"

#include "sane_backend.h"

#include <cstddef>

static_assert(sizeof(void*) != 8 || offsetof(vlsane_device_record, opened) == 32,
              "the opened flag follows four pointers");

DeviceArrival decodeDeviceRecord(const void* record) {
    DeviceArrival arrival;
    if (!record) return arrival;
    const auto* device = static_cast<const vlsane_device_record*>(record);
    if (device->name) arrival.name = QString::fromUtf8(device->name);
    arrival.opened = device->opened == 1;
    return arrival;
}
