// The binding of the scanner driver libvlsane.so: one per process, shared by every source instance.
// It is loaded when a source opens and unbound, its exports cleared and the library freed, when the
// last open instance has closed (never while an instance still holds a scanner object).
//
// Loading runs on the application's thread inside DS_Entry. The bound entries are atomics, read
// without a lock by the driver's event thread and the deferred close thread, which only log and use
// the scanner object.
#pragma once

#include "sane_driver.h"

#include <string>

namespace vlds {

constexpr const char* kDriverKey = "Software\\VORLAScan";
constexpr const char* kDriverLibraryName = "libvlsane.so";
constexpr const char* kLoadFailedCaption = "Load scanner driver failed:";

// The driver's folder from the registry value of this build; empty when the key or value is missing
// or empty. keyText (when given) receives "Software\VORLAScan\<value name>" for messages.
std::string readDriverPath(std::string* keyText = nullptr);

// Loads the library by its full path, retrying once with its own folder as the folder of its
// dependencies when the library or a dependency is missing or no loadable object (codes 126 and 193).
// Writes "[TWAIN]Load: ..." debug lines. Answers 0 when loaded, else the last error code; the handle
// (or none) is stored in the binding.
int loadLibraryRetryDir(const std::string& path);

// Reads the folder, loads "<folder>/libvlsane.so", binds the five exports and calls initialize(0).
// True when all of it succeeded; otherwise a message box says so and the binding keeps what it got.
bool loadScannerDriver();

// open_scanner, is_scanner_online, initialize and uninitialize are bound (log_info is optional).
bool driverExportsPresent();

// Clears the exports, calls uninitialize(0) when bound, frees the library and clears its path.
void unloadScannerDriver();

// Open-instance bookkeeping: an instance counts from its successful open to its close.
void noteInstanceOpened();
// After a close: the last open instance unloads the driver.
void noteInstanceClosed();
// After a failed open: unloads the driver unless another instance is open.
void unloadDriverIfUnused();
int openInstanceCount();

std::string driverLibraryPath();
vlsane_open_scanner_fn openScannerEntry();
vlsane_is_scanner_online_fn isScannerOnlineEntry();
vlsane_log_info_fn logInfoEntry();

} // namespace vlds
