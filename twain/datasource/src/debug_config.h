// The debug switches of the data source: file debug.cfg, section "twain-app", integer values.
#pragma once

#include <string>

namespace vlds {

// "<application data>/VORLAScan/config/debug.cfg", the application-data folder being
// $XDG_DATA_HOME, else $HOME/.local/share; without either, "debug.cfg" beside the data source.
std::string debugConfigPath();

// The integer of `key` in section "twain-app" of debug.cfg (computed anew on each call); 0 for a
// missing file, section, key or a value that does not start with a number.
int readTwainAppSetting(const std::string& key);

// The profile integer reader itself: sections and keys compared ignoring case, first match wins.
int readProfileInt(const std::string& path, const std::string& section, const std::string& key,
                   int defaultValue);

} // namespace vlds
