// The installed scanning application, found through the registry key its installer writes for
// each brand: its version, whether it runs, and starting it.
#pragma once

#include <string>

namespace vlversion {

inline constexpr const char* kNoVersion = "0.0.0.0";

// The key under HKEY_LOCAL_MACHINE for a brand name (compared exactly); "SOFTWARE\VorlaScan"
// for every brand the table does not name.
std::string brandKeyOf(const std::string& oemName);

// The installed version of appName for the brand, kNoVersion when there is none. Only the
// application "Scanner" has an installation this library knows.
std::string readOemAppVersion(const std::string& appName, const std::string& oemName);

// The program file of the installed application, empty when there is none.
std::string readAppPath(const std::string& appName, const std::string& oemName);

// Whether a running process has programPath as its program file (compared ignoring case).
bool isProgramRunning(const std::string& programPath);

// Starts the program detached from this process (its own session, not a child of ours).
void startDetached(const std::string& programPath);

} // namespace vlversion
