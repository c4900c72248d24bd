// What the simulated scanner and its settings window (the program vlsane-settings) tell each other:
// plain lines of text, so the window needs nothing of the driver and the driver nothing of Qt. The
// request comes on the window's standard input; the answer goes back on a descriptor of its own
// (AnswerDescriptor, named to the program as "--answer-fd=3"), so that whatever a library prints on
// the standard output never mixes with it.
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
// Answer (window -> driver): "set <key> <value>" lines, then one of scan, accept, cancel: its last
// word, at which the driver takes it (whatever holds the descriptor open afterwards).
// An answer that stops before its last word (the window was closed or ended) is a cancel, and so is
// one longer than LongestAnswer. The driver takes only the values the request offered, each within
// what it offered (offeredValues).
#ifndef VLSANE_SETTINGS_PROTOCOL_H
#define VLSANE_SETTINGS_PROTOCOL_H

#include <cstddef>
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

// The descriptor the window writes its answer to, and the argument that names it.
constexpr int AnswerDescriptor = 3;
constexpr const char* AnswerDescriptorArgument = "--answer-fd=";
// The most an answer may hold: a few dozen bytes for each of the four settings, many times over.
constexpr size_t LongestAnswer = 16 * 1024;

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

// Writes the whole text to the descriptor (a pipe), going on after interruptions; false when it could
// not be written whole.
bool writeWhole(int descriptor, const std::string& text);

std::string writeRequest(const SettingsRequest& request);
// False when the text is not a whole request (no header, a malformed line or no "end").
bool readRequest(const std::string& text, SettingsRequest& request);
std::string writeAnswer(const SettingsAnswer& answer);
// Never fails: anything unreadable makes a cancel without values.
SettingsAnswer readAnswer(const std::string& text);
// Whether the text read so far decides the answer: a whole line holds its last word, or one that no
// answer holds (a cancel then). More text would change nothing.
bool answerDecided(const std::string& text);
// The values of the answer that the request offered, each a value its choice offered (an item of a
// list, within a range, 0 or 1 for a bool), a setting named twice taken once (the first). What is
// left out is told in `refused`, one text per value, when given.
std::vector<std::pair<std::string, int32_t>> offeredValues(const SettingsRequest& request,
                                                           const SettingsAnswer& answer,
                                                           std::vector<std::string>* refused = nullptr);

} // namespace vlsane

#endif
