// How the version server tells computers apart: the hardware addresses of the physical network
// adapters, read from sysfs (<root>/class/net; root is $VLVERSION_SYSFS_ROOT, else "/sys").
#pragma once

#include <string>
#include <vector>

namespace vlversion {

// The MAC text of every physical adapter (one with a "device" link), in interface order: each
// address byte as two lower-case hex digits joined by "-"; an adapter without address gives "".
std::vector<std::string> collectMacAddresses();

struct MachineIdentity {
    std::string mac;     // the greatest MAC text
    std::string localid; // MD5 of all MAC texts, greatest first, as 32 lower-case hex digits
};

inline constexpr const char* kDefaultMac = "00-00-00-00-00-00";

// The identity from the MAC list, or from kDefaultMac alone when the list is empty.
MachineIdentity machineIdentityOf(std::vector<std::string> macs);

// The identity of this computer, read anew at every call.
MachineIdentity currentMachineIdentity();

} // namespace vlversion
