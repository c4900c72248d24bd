// What the simulated scanner and its settings window (the program vlsane-settings) tell each other
// through the window's standard input and output: plain lines of text, so the window needs nothing
// of the driver and the driver nothing of Qt.
//
// Request (driver -> window), closed by "end":
//   vlsane-settings 1
//   device <name>
//   language en | zh_CN
//   mayScan 0 | 1
//   choice <key> list <current> <item> ...       (an option with a list of values)
//   choice <key> range <current> <min> <max> <step>
//   choice <key> bool <current>
//   end
// Answer (window -> driver): "set <key> <value>" lines, then one of scan, accept, cancel.
// An answer that stops before its last word (the window was closed or ended) is a cancel.
#ifndef VLSANE_SETTINGS_PROTOCOL_H
#define VLSANE_SETTINGS_PROTOCOL_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vlsane {

// Keys of the settings the window offers, as the device's feature names.
constexpr const char* SettingColorMode = "colorMode";   // 0 black-and-white, 1 grey, 2 colour
constexpr const char* SettingResolution = "resolution"; // dots per inch
constexpr const char* SettingDuplex = "duplex";         // 0 one side, 1 both sides
constexpr const char* SettingPaperSize = "paperSize";   // 1 A4, 3 letter, 4 legal, 5 A5

struct SettingsChoice {
    enum Kind { List, Range, Bool };
    std::string key;
    Kind kind = List;
    int32_t current = 0;
    std::vector<int32_t> items; // List: the values; Range: minimum, maximum, step
};

struct SettingsRequest {
    std::string device;
    std::string language = "en"; // "en" or "zh_CN"
    bool mayScan = false;
    std::vector<SettingsChoice> choices;
};

struct SettingsAnswer {
    enum Action { Cancel, Accept, Scan };
    Action action = Cancel;
    std::vector<std::pair<std::string, int32_t>> values; // key, value
};

std::string writeRequest(const SettingsRequest& request);
// False when the text is not a whole request (no header, a malformed line or no "end").
bool readRequest(const std::string& text, SettingsRequest& request);
std::string writeAnswer(const SettingsAnswer& answer);
// Never fails: anything unreadable makes a cancel without values.
SettingsAnswer readAnswer(const std::string& text);

} // namespace vlsane

#endif
