// Firmware numbers, device types and the choice of firmware offered to a device.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// One firmware version of the server's driver list (UTF-8 texts).
struct FirmwareEntry {
    std::string version;
    std::string url;
    std::string md5;
};

// The device type under which the server lists firmware for this firmware number; empty when
// the device cannot be upgraded online.
QString firmwareToDevType(const QString& firmwareNumber);

// The entries newer than the device's firmware (whole-text comparison), greatest version first;
// equal versions keep the server's order.
std::vector<FirmwareEntry> newerFirmwareEntries(const QString& firmwareNumber,
                                                const std::vector<FirmwareEntry>& serverEntries);

enum class LocalFirmwareCheck {
    Accept,   // the file is newer firmware of the same device type
    Mismatch, // another device type: the user decides
    NotNewer  // same type, not newer than the device's firmware
};

// Judges a local firmware file by its name without folder and extension.
LocalFirmwareCheck checkLocalFirmwareFile(const QString& firmwareNumber, const QString& fileStem);

// Lower-case hexadecimal MD5 of the file's whole content; an absent or unreadable file counts as
// empty content.
QString fileMd5Hex(const QString& path);

// Download progress in whole percent; -1 while the total is unknown (0).
int downloadPercent(int64_t total, int64_t now);

// The temporary firmware file of a download: fixed name in the folder, with the URL's suffix.
std::string firmwareDownloadPath(const std::string& folder, const std::string& url);
