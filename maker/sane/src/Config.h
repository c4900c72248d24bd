// The simulated scanner's configuration, read from a JSON file.
#ifndef VLSANE_CONFIG_H
#define VLSANE_CONFIG_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vlsane {

// One option value; the option's type says which member counts (bool and record codes use i).
struct OptionValue {
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
};

struct OptionSpec {
    int32_t id = 0;
    std::string name;
    int32_t type = 0;       // OptionValueType
    int32_t constraint = 0; // OptionConstraint
    OptionValue current;
    OptionValue defaultValue;
    OptionValue minimum;
    OptionValue maximum;
    OptionValue step;
    std::vector<OptionValue> items;
    bool writable = true;
};

struct PageSpec {
    int count = 3;      // sheets in the feeder for each scan
    std::string folder; // sample pages (PGM/PPM) when not empty, else generated pages
    double widthMm = 210.0;
    double heightMm = 297.0;
    int resolution = 200; // dots per inch
    int bits = 24;        // 1, 8 or 24
    bool duplex = false;
    std::vector<int> blankPages; // 1-based image numbers that come out blank
    int doubleFeedAfter = 0;     // a double feed after this many sheets (0 never)
    int jamAfter = 0;            // a paper jam after this many sheets (0 never)
};

struct SettingsUiSpec {
    bool show = true; // what showSettingsUi answers
    // The settings window (the program vlsane-settings) where a display is; else, and where the
    // window cannot be started, the automatic answer below.
    bool window = true;
    std::string action = "scan"; // the automatic answer: "scan", "accept", "cancel" or "none"
    int delayMs = 20;
};

struct DeviceSpec {
    std::string name;
    uint32_t deviceId = 0;
    bool online = true;
    std::string model;
    std::string firmware;
    std::string serial;
    std::string motorVersion;
    std::string hardwareVersion;
    uint32_t deviceIdRecord = 0;
    int speedMode = 0;
    int rollerCount = 0;
    int scanCount = 0;
    bool indicators = true;
    bool feederLoaded = true;
    bool fileAsPath = false; // file images: a file the driver writes (true) or bytes (false)
    std::set<std::string> unsupported;
    std::string adminUser = "admin";
    std::string adminPassword;
    std::map<int32_t, std::string> companyTexts; // 0x884B-0x8850
    std::string deviceLog;
    std::string customData;
    float distortion = 1.0f;
    double distortionResult[3] = {10.0, 20.0, 0.25};
    // The progress texts of a flat-field correction by language ("en", "zh_CN"); a plain list in the
    // configuration is kept under "" and serves every language.
    std::map<std::string, std::vector<std::string>> correctionTexts;
    // The texts for `language`: its own, else the plain list, else the English ones, else none.
    const std::vector<std::string>& correctionTextsFor(const std::string& language) const;
    SettingsUiSpec settingsUi;
    std::map<std::string, int32_t> features; // feature name -> option id
    std::vector<OptionSpec> options;
    PageSpec pages;
};

struct TimingSpec {
    int pagesPerMinute = 0; // 0: as fast as possible
    int correctionStepMs = 10;
    int firmwareWriteMs = 20;
};

struct Config {
    std::string path;
    std::string folder; // of the configuration file, ends in '/'
    std::string stateDir;
    std::string driverVersion = "1.0.0";
    std::string driverLog;
    TimingSpec timing;
    std::map<std::string, std::vector<int>> statuses;
    std::vector<DeviceSpec> devices;
};

// Names of the feature getters of ScannerInterface, as keys of DeviceSpec::features.
const std::vector<std::string>& featureNames();

// Reads and checks a configuration; throws std::runtime_error with a message naming the fault.
Config loadConfig(const std::string& path);
// The configuration to use: $VLSANE_CONFIG, else vlsane.json beside the library.
std::string defaultConfigPath();

} // namespace vlsane

#endif
