// A scanner object whose options follow a script: each option reports the values it was given
// with their role bits and constraint code, and every write is recorded. The feature getters
// answer the ids set in `features`.
#pragma once

#include "caps/capability_host.h"
#include "sane_driver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vlsane {
// Needed to compare `Value` variants, and placed in this namespace so that argument-dependent
// lookup finds it from inside std::variant. Two records with the same code count as equal whatever
// else they hold.
inline bool operator==(const OptionRecord& a, const OptionRecord& b) {
    return a.code == b.code;
}
} // namespace vlsane

namespace caps_test {

using Value = std::variant<bool, std::int32_t, float, std::string, vlsane::OptionRecord>;

// One call of the enumeration callback. `roles` is a set of bits, so one entry can be current and
// default at once.
struct ReportedValue {
    Value value;
    std::int32_t roles;
    std::int32_t constraint;
};

struct ScriptedOption {
    // The default arguments let `options[id]` create an entry for an unknown id. `setStatus` and
    // `adjust` are not parameters, so tests assign them afterwards.
    ScriptedOption(std::int32_t type = vlsane::ValueInt32,
                   std::int32_t constraintCode = vlsane::ConstraintNone,
                   std::vector<ReportedValue> reported = {})
        : valueType(type), constraint(constraintCode), script(std::move(reported)) {}

    // Decides how setOptionValue reads the untyped pointer; the values in `script` should hold the
    // matching alternative.
    std::int32_t valueType;
    // Answered by queryOptionDescriptor and consulted by makeCurrent. The callback receives the
    // code stored in each ReportedValue instead, so a handwritten script has to keep the two in
    // step.
    std::int32_t constraint;
    // Reported in this order. Accepted writes edit it, so it stops being the original script after
    // the first one.
    std::vector<ReportedValue> script;
    // The answer to each write. Anything but 0 counts as a refusal: the write is recorded, but the
    // current value stays.
    std::int32_t setStatus = 0;
    // Changes a written value in place before the write is recorded (nullptr: leaves it).
    std::function<void(void*)> adjust;
};

// One call of setOptionValue, whether or not the driver accepted it.
struct OptionWrite {
    std::int32_t option;
    Value value;                      // decoded by the option's value type
    std::vector<std::uint8_t> record; // the 64 bytes of a sign-in record
};

// Stands in for the driver in the tests. The public fields are both its controls, set before the
// code under test runs, and its records, read afterwards. Methods that these tests have no script
// for do nothing or answer zero, false or null.
class ScriptedScanner : public vlsane::ScannerInterface {
public:
    // An id missing here is an unsupported option: its descriptor query returns false and its
    // enumeration returns StatusUnsupported.
    std::map<std::int32_t, ScriptedOption> options;
    // Maps the names used by the getters below to option ids. It is not tied to `options`, so a
    // test that names a feature must also script the option if its values are to be read.
    std::map<std::string, std::int32_t> features;
    // Holds the writes to all options in the order of the calls, refused ones included.
    std::vector<OptionWrite> writes;
    std::vector<std::string> textWrites;
    bool online = true;
    bool feederLoaded = true;
    bool indicators = true;
    bool textWriteResult = true;
    // Goes up with each isFeederLoaded call, so that a test can tell whether, and how often, the
    // feeder was asked.
    int feederQueries = 0;
    // While false, imageParams fails, and `params` and `paramsDpi` have no effect.
    bool hasParams = false;
    vlsane::ImageParams params{};
    std::int32_t paramsDpi = 200;
    // Takes the first argument of setCompression only; the second is dropped.
    std::vector<std::uint16_t> compressionCalls;
    std::vector<std::uint16_t> xferMechCalls;

    // Option shorthands: a value option, a list, a range.
    void intValue(std::int32_t id, std::int32_t current, std::int32_t defaultValue);
    // A current or default value that is not among the items is allowed and is reported after
    // them, marked with the step bit.
    void intList(std::int32_t id, std::vector<std::int32_t> items, std::int32_t current,
                 std::int32_t defaultValue);
    void intRange(std::int32_t id, std::int32_t min, std::int32_t max, std::int32_t step,
                  std::int32_t current, std::int32_t defaultValue);
    void floatList(std::int32_t id, std::vector<float> items, float current, float defaultValue);
    void floatRange(std::int32_t id, float min, float max, float step, float current, float defaultValue);
    void boolValue(std::int32_t id, bool current, bool defaultValue);
    void stringValue(std::int32_t id, const std::string& current);
    // The writes of one option, in order.
    std::vector<Value> writesOf(std::int32_t id) const;

    // Does nothing, so the object and its records stay usable after a release.
    void release() override {}
    std::int32_t startScan() override { return 0; }
    void stopScan() override {}
    void setEventCallback(vlsane::EventCallback, void*) override {}
    std::int32_t imageCount(std::int32_t) override { return 0; }
    vlsane::ScannedImage* takeImage(std::int32_t) override { return nullptr; }
    bool imageParams(vlsane::ImageParams* out, std::size_t*, std::int32_t* dpi) override;
    bool isOnline() override { return online; }
    bool isFeederLoaded() override {
        ++feederQueries;
        return feederLoaded;
    }
    std::int32_t lastError() override { return 0; }
    void removeImage(vlsane::ScannedImage*) override {}
    bool queryOptionDescriptor(std::int32_t option, std::int32_t* valueType, std::int32_t* constraint,
                               std::intptr_t) override;
    bool writeOptionString(std::int32_t option, const char* text, std::int32_t* length) override;
    std::int32_t enumerateOptionValues(std::int32_t option, vlsane::OptionValueCallback callback,
                                       void* context) override;
    std::int32_t setOptionValue(std::int32_t option, void* value) override;
    std::int32_t convertImage(vlsane::ConvertRecord*) override { return 0; }
    bool showSettingsUi(void*, bool, bool) override { return false; }
    void prepareScan(void*, bool) override {}
    void closeUi() override {}
    bool hasIndicators() override { return indicators; }
    void setXferMech(std::uint16_t mechanism) override { xferMechCalls.push_back(mechanism); }
    void setCompression(std::uint16_t compression, std::int32_t) override {
        compressionCalls.push_back(compression);
    }
    std::int32_t getCustomData(void*, std::uint32_t*) override { return 0; }
    std::int32_t setCustomData(const void*, std::uint32_t) override { return 0; }

    // This getter and those after it look up a fixed name in `features` and answer 0 when the test
    // has not set it.
    std::int32_t borderDetectionOptionId() override { return feature("borderDetection"); }
    std::int32_t resolutionOptionId() override { return feature("resolution"); }
    std::int32_t deskewOptionId() override { return feature("deskew"); }
    std::int32_t brightnessOptionId() override { return feature("brightness"); }
    std::int32_t contrastOptionId() override { return feature("contrast"); }
    std::int32_t gammaOptionId() override { return feature("gamma"); }
    std::int32_t optionId8092() override { return feature("8092"); }
    std::int32_t doubleFeedOptionId() override { return feature("doubleFeed"); }
    std::int32_t scanCountOptionId() override { return feature("scanCount"); }
    std::int32_t optionId8107() override { return feature("8107"); }
    std::int32_t autoScanOptionId() override { return feature("autoScan"); }
    std::int32_t optionId8113() override { return feature("8113"); }
    std::int32_t autoColorOptionId() override { return feature("autoColor"); }
    std::int32_t colorModeOptionId() override { return feature("colorMode"); }
    std::int32_t optionId8022() override { return feature("8022"); }
    std::int32_t paperSizeOptionId() override { return feature("paperSize"); }
    std::int32_t orientationOptionId() override { return feature("orientation"); }
    std::int32_t autoSizeOptionId() override { return feature("autoSize"); }
    std::int32_t optionId8106() override { return feature("8106"); }
    std::int32_t rotationOptionId() override { return feature("rotation"); }
    std::int32_t duplexOptionId() override { return feature("duplex"); }
    std::int32_t optionId8097() override { return feature("8097"); }
    std::int32_t discardBlankOptionId() override { return feature("discardBlank"); }
    std::int32_t optionId8091() override { return feature("8091"); }
    std::int32_t optionId8037() override { return feature("8037"); }
    std::int32_t filterOptionId() override { return feature("filter"); }
    std::int32_t optionId8007() override { return feature("8007"); }
    std::int32_t imageFileFormatOptionId() override { return feature("imageFileFormat"); }
    std::int32_t serialNumberOptionId() override { return feature("serialNumber"); }
    std::int32_t optionId8111() override { return feature("8111"); }
    std::int32_t optionId8114() override { return feature("8114"); }
    std::int32_t optionId8105() override { return feature("8105"); }
    std::int32_t optionId8104() override { return feature("8104"); }
    std::int32_t optionId8025() override { return feature("8025"); }
    std::int32_t optionId8200() override { return feature("8200"); }

private:
    // A write that the driver accepted becomes the option's current value.
    static void makeCurrent(ScriptedOption& option, const Value& value);
    std::int32_t feature(const char* name) const {
        // Uses `find` because the method is const and because a query must not add names to the
        // map. A name set to 0 looks the same as one that is not set.
        const auto it = features.find(name);
        return it == features.end() ? 0 : it->second;
    }
};

// The capability table of a test: ids to flags and handlers.
class TestRegistry : public caps::CapabilityRegistry {
public:
    struct Entry {
        std::int32_t flags;
        caps::CapHandler handler;
    };
    // Sorted by id and holding one entry per id; `order` keeps the sequence of the calls instead,
    // repeats included.
    std::map<std::uint16_t, Entry> entries;
    std::vector<std::uint16_t> order;

    void clear() override {
        // Both containers are emptied together; otherwise a second registration would leave
        // `order` longer than the table.
        entries.clear();
        order.clear();
    }
    void add(std::uint16_t id, std::int32_t flags, caps::CapHandler handler) override {
        // Adding an id again replaces its flags and handler silently, and only the longer `order`
        // shows it.
        entries[id] = {flags, std::move(handler)};
        order.push_back(id);
    }
    void alias(std::uint16_t aliasId, std::uint16_t target) override {
        // Copies the target's entry as it is now, so an alias does not follow a later change of
        // the target. `at` throws std::out_of_range for an unknown target, which means that
        // targets have to be added before their aliases.
        entries[aliasId] = entries.at(target);
        order.push_back(aliasId);
    }
    bool contains(std::uint16_t id) const override { return entries.count(id) != 0; }
};

// The source side of a test: fields with the source's defaults after opening, a log, the table.
class TestHost : public caps::CapabilityHost {
public:
    // Keeps the pointer without owning it, so the scanner has to outlive the host or be replaced
    // through setScanner.
    explicit TestHost(ScriptedScanner* scanner) : m_scanner(scanner) {}

    std::uint16_t xferMech = 0;
    std::uint16_t compression = 0;
    std::int32_t jpegQuality = 80;
    std::atomic<bool> indicators{true};
    bool autoFeed = true;
    bool feederEnabled = true;
    std::uint16_t autoScan = 1;
    std::uint32_t nonColorPixelType = 0;
    std::int32_t xferCount = -1;
    std::int32_t doubleCheckMode = 1;
    std::uint16_t fileFormat = 2;
    // Members are initialised in declaration order, so this has to stay below the fields it is
    // built from. The braces follow the member order of SourceFields; swapping two fields of the
    // same type would still compile and mix them up. `indicators` can only be bound by reference,
    // since an atomic cannot be copied.
    caps::SourceFields fieldRefs{xferMech,  compression,     jpegQuality, indicators,
                                 autoFeed,  feederEnabled,   autoScan,    nonColorPixelType,
                                 xferCount, doubleCheckMode, fileFormat};

    // Each text with its level, in the order logged. Nothing empties it but the tests themselves.
    std::vector<std::pair<std::wstring, int>> logLines;
    // The two answers of scannerOnline: this one goes out through the `bound` argument, the next
    // is the return value, and a test sets them independently.
    bool onlineExportBound = false;
    bool onlineExportAnswer = false;
    TestRegistry registry;

    // Takes effect from the next call of `scanner()`, while the registered handlers stay as they
    // are.
    void setScanner(ScriptedScanner* scanner) { m_scanner = scanner; }

    vlsane::ScannerInterface* scanner() override { return m_scanner; }
    caps::SourceFields& fields() override { return fieldRefs; }
    void log(const std::wstring& text, int level) override { logLines.emplace_back(text, level); }
    bool scannerOnline(bool& bound) override {
        bound = onlineExportBound;
        return onlineExportAnswer;
    }
    Twpp::ConditionCode conditionOfDriverStatus(std::int32_t status) override {
        // Just one status has its own condition; whatever else is passed, even 0, gives Bummer, so
        // this is meant for failures.
        return status == vlsane::StatusAccessDenied ? Twpp::ConditionCode::Denied
                                                    : Twpp::ConditionCode::Bummer;
    }
    std::vector<std::uint16_t> registeredIds() override {
        std::vector<std::uint16_t> ids;
        // Walks the map, so the ids come out ascending and without repeats, whatever the order of
        // registration.
        for (const auto& entry : registry.entries)
            ids.push_back(entry.first);
        return ids;
    }
    Twpp::Result callRegistered(std::uint16_t id, Twpp::Msg msg, Twpp::Capability& data) override {
        // An alias finds its own copy of the target's handler here. The flags are not consulted,
        // so a message reaches the handler even if its row does not list the operation.
        const auto it = registry.entries.find(id);
        if (it == registry.entries.end()) return Twpp::Result::failure(Twpp::ConditionCode::CapUnsupported);
        return it->second.handler(msg, data);
    }

private:
    ScriptedScanner* m_scanner;
};

} // namespace caps_test
