// The maker's custom capabilities of an open source: device information, sign-in, roller counter
// and logs.
#pragma once

#include "VLTwainUser.h"
#include "twain_protocol.h"

namespace vl::twain {

// Custom capability ids of the maker's data source.
constexpr TW_UINT16 CUSTCAP_DRIVER_VERSION = 0x884A;
constexpr TW_UINT16 CUSTCAP_VENDOR = 0x884B;
constexpr TW_UINT16 CUSTCAP_COPYRIGHT = 0x884C;
constexpr TW_UINT16 CUSTCAP_COMPANY_WEBSITE = 0x884D;
constexpr TW_UINT16 CUSTCAP_COMPANY_TELEPHONE = 0x884E;
constexpr TW_UINT16 CUSTCAP_COMPANY_ADDRESS = 0x884F;
constexpr TW_UINT16 CUSTCAP_COMPANY_GPS = 0x8850;
constexpr TW_UINT16 CUSTCAP_DEVICE_NAME = 0x8854;
constexpr TW_UINT16 CUSTCAP_SERIAL_NUMBER = 0x8856;
constexpr TW_UINT16 CUSTCAP_ADMIN_LOGIN = 0x9900;
constexpr TW_UINT16 CUSTCAP_ADMIN_LOGOUT = 0x9901;
constexpr TW_UINT16 CUSTCAP_ROLLER_COUNT = 0x9902;
constexpr TW_UINT16 CUSTCAP_DRIVER_LOG = 0x9903;
constexpr TW_UINT16 CUSTCAP_DEVICE_LOG = 0x9904;

int getDeviceCustomInfo(VLTwainDS ds, VLTwainDeviceCustomInfo* info);
int getDeviceName(VLTwainDS ds, char* buf, unsigned int bufLen);
int login(VLTwainDS ds, const char* user, const char* password);
int logout(VLTwainDS ds);
int clearRollerCount(VLTwainDS ds);
int fetchLog(VLTwainDS ds, TW_UINT16 cap, const char* filePath);
int clearLog(VLTwainDS ds, TW_UINT16 cap);

} // namespace vl::twain
