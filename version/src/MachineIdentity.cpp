/*
 * Derives an identity for the computer from the network adapters that sysfs shows. The adapter
 * folders are listed and ordered by interface index, those without a device link are dropped, and
 * the address texts of the rest are sorted, joined and hashed. Adding or removing a physical
 * adapter therefore changes the hash.
 */
#include "MachineIdentity.h"

#include <VLBase.h>
#include <c_free.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <utility>

namespace vlversion {
namespace {

std::string sysfsRoot() {
    const char* root = std::getenv("VLVERSION_SYSFS_ROOT");
    return (root && *root) ? root : "/sys";
}

// A file that cannot be opened or read gives an empty text, which the callers turn into index 0 or
// an empty address.
std::string firstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// "00:1A:2b" -> "00-1a-2b"; every byte normalised to two lower-case digits.
std::string macTextOf(const std::string& address) {
    std::string text;
    size_t start = 0;
    while (start < address.size()) {
        size_t colon = address.find(':', start);
        if (colon == std::string::npos) colon = address.size();
        // A part without hex digits reads as 0 and gives "00"; of a larger value only the low
        // eight bits stay, so "1ff" gives "ff".
        unsigned long byte = std::strtoul(address.substr(start, colon - start).c_str(), nullptr, 16);
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02lx", byte & 0xFFul);
        if (!text.empty()) text.push_back('-');
        text += digits;
        start = colon + 1;
    }
    return text;
}

struct Adapter {
    long index;
    std::string name;
};

std::vector<Adapter> adaptersIn(const std::string& netFolder) {
    std::vector<Adapter> adapters;
    const vl::CPtr<DIR, closedir> dir(opendir(netFolder.c_str()));
    if (!dir) return adapters;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        long index = std::strtol(firstLineOf(netFolder + "/" + name + "/ifindex").c_str(), nullptr, 10);
        adapters.push_back({index, std::move(name)});
    }
    // readdir promises no order. The name decides between equal indexes, such as several adapters
    // whose ifindex could not be read and counts as 0.
    std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) {
        return a.index != b.index ? a.index < b.index : a.name < b.name;
    });
    return adapters;
}

} // namespace

std::vector<std::string> collectMacAddresses() {
    std::string netFolder = sysfsRoot() + "/class/net";
    std::vector<std::string> macs;
    for (const Adapter& adapter : adaptersIn(netFolder)) {
        std::string folder = netFolder + "/" + adapter.name;
        struct stat info;
        // lstat looks at the link itself, so its target need not be reachable. Virtual interfaces
        // such as loopback have no such link.
        if (lstat((folder + "/device").c_str(), &info) != 0) continue;
        if (firstLineOf(folder + "/addr_len") == "0") {
            // The empty text still counts as an entry: with this adapter alone the list is not
            // empty, so kDefaultMac is not used and the MAC stays "".
            macs.emplace_back();
            continue;
        }
        macs.push_back(macTextOf(firstLineOf(folder + "/address")));
    }
    return macs;
}

MachineIdentity machineIdentityOf(std::vector<std::string> macs) {
    // Guarantees the one entry that front() below relies on.
    if (macs.empty()) macs.emplace_back(kDefaultMac);
    // Descending byte order; a text that is a prefix of another is the smaller.
    std::sort(macs.begin(), macs.end(), std::greater<std::string>());
    // Joined without a separator and after sorting, so the hash does not depend on the interface
    // order.
    std::string joined;
    for (const std::string& mac : macs)
        joined += mac;
    unsigned char digest[16] = {};
    VLBase_MakeMd5(joined.data(), static_cast<uint32_t>(joined.size()), digest);
    std::string localid;
    for (unsigned char byte : digest) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        localid += digits;
    }
    return {macs.front(), localid};
}

MachineIdentity currentMachineIdentity() {
    return machineIdentityOf(collectMacAddresses());
}

} // namespace vlversion
