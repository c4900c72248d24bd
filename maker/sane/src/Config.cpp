/*
 * Turns a JSON file into a checked Config, or throws std::runtime_error at the first value it
 * refuses. loadConfig() reads the file, parses it with cJSON and walks the tree downwards:
 * parseDevice() handles one device and calls parseOption(), parsePages() and parseFeatures() for
 * its parts. These fetch members through small typed readers that return a fallback for an absent
 * key and fail on a value of the wrong type. Relative folders are joined to the folder of the
 * configuration file, so that folder is worked out first and handed down.
 */
#include "Config.h"

#include <cjson/cJSON.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "c_free.h"
#include "sane_driver.h"

namespace vlsane {
namespace {

using JsonPtr = vl::CPtr<cJSON, cJSON_Delete>;

// Configuration files are small; a larger one is a mistake, not a configuration.
constexpr std::streamoff MaxConfigBytes = 4 * 1024 * 1024;

// Being [[noreturn]], it lets parseType() and the like end in fail() without a return value.
// Nothing here catches the exception, so one bad value rejects the whole configuration and no
// partly filled Config gets out.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// Opens in binary mode so that the offset found at the end of the file equals the number of bytes
// to read.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg() gives -1 when the seek or the stream failed. Testing this before the string is
    // allocated keeps a negative or huge size out of the cast to size_t.
    if (size < 0 || size > MaxConfigBytes) fail("unreadable or too large: " + path);
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    return text;
}

// Numbers may be given as JSON numbers or as texts such as "0x8801".
int64_t toInteger(const cJSON* item, const std::string& what) {
    // Fractions are rounded to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5
    // becomes -3.
    if (cJSON_IsNumber(item)) return static_cast<int64_t>(std::llround(item->valuedouble));
    if (cJSON_IsString(item)) {
        char* end = nullptr;
        // Base 0 takes the base from the prefix: "0x8801" gives 34817, "12" gives 12, and a
        // leading zero means octal, so "010" gives 8.
        const long long value = std::strtoll(item->valuestring, &end, 0);
        // Both tests are needed: the first refuses a text without digits, such as "", where end
        // stays at the start, and the second refuses trailing characters, as in "12mm".
        if (end != item->valuestring && *end == '\0') return value;
    }
    // A null item fails all three type tests and reaches fail(), so a caller may pass a failed
    // lookup straight in to make a key mandatory, as parseOption() does with "id".
    if (cJSON_IsBool(item)) return cJSON_IsTrue(item) ? 1 : 0;
    fail(what + ": not an integer");
}

// A null object counts as one without the key, because the cJSON lookup then returns null. Callers
// rely on this to read a section that is absent and get every fallback. A key written as JSON null
// is present, though, and is refused.
int64_t integerOr(const cJSON* object, const char* key, int64_t fallback) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return item ? toInteger(item, key) : fallback;
}

double numberOr(const cJSON* object, const char* key, double fallback) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!item) return fallback;
    // Stricter than integerOr(): a number written as text, such as "210", is refused here.
    if (!cJSON_IsNumber(item)) fail(std::string(key) + ": not a number");
    return item->valuedouble;
}

bool boolOr(const cJSON* object, const char* key, bool fallback) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!item) return fallback;
    // Only true and false pass. 0, 1 and "true" are refused, although toInteger() would take the
    // first two.
    if (!cJSON_IsBool(item)) fail(std::string(key) + ": not true or false");
    return cJSON_IsTrue(item);
}

std::string stringOr(const cJSON* object, const char* key, const std::string& fallback) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!item) return fallback;
    if (!cJSON_IsString(item)) fail(std::string(key) + ": not a text");
    // The text is copied into the returned string, so it outlives the cJSON tree.
    return item->valuestring;
}

// The member `key` when it is a JSON object, null when it is absent; any other value is refused.
const cJSON* objectOr(const cJSON* parent, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(parent, key);
    // Testing the type here matters because the callers go on to look up members, and a wrong type
    // would otherwise look like a section with no keys and silently give the fallbacks.
    if (item && !cJSON_IsObject(item)) fail(std::string(key) + ": not an object");
    return item;
}

// The member `key` when it is a JSON list, null when it is absent; any other value is refused.
const cJSON* listOr(const cJSON* parent, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(parent, key);
    if (item && !cJSON_IsArray(item)) fail(std::string(key) + ": not a list");
    return item;
}

// An entry of a list that must hold objects (devices, options).
const cJSON* requireObject(const cJSON* item, const char* list) {
    if (!cJSON_IsObject(item)) fail(std::string(list) + ": an entry is not an object");
    return item;
}

// Accepts a list or a single value: [2, 5] gives {2, 5}, and 3 gives {3}. An absent key and an
// empty list both give an empty vector.
std::vector<int> integerList(const cJSON* object, const char* key) {
    std::vector<int> values;
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!list) return values;
    if (cJSON_IsArray(list)) {
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list) values.push_back(static_cast<int>(toInteger(item, key)));
        return values;
    }
    values.push_back(static_cast<int>(toInteger(list, key)));
    return values;
}

// The id serves only the error message, where it appears in decimal: an option configured as
// "0x8801" is reported as option 34817.
int32_t parseType(const std::string& name, int32_t id) {
    if (name == "bool") return ValueBool;
    if (name == "int") return ValueInt32;
    if (name == "float") return ValueFloat;
    if (name == "string") return ValueString;
    if (name == "record") return ValueRecord;
    fail("option " + std::to_string(id) + ": unknown type " + name);
}

int32_t parseConstraint(const std::string& name, int32_t id) {
    if (name == "none") return ConstraintNone;
    if (name == "list") return ConstraintList;
    if (name == "range") return ConstraintRange;
    fail("option " + std::to_string(id) + ": unknown constraint " + name);
}

// Fills just the member of OptionValue that the type uses and leaves the others at zero or empty.
// The type must therefore be known before any value of the option is parsed.
OptionValue parseValue(const cJSON* item, int32_t type, const std::string& what) {
    OptionValue value;
    switch (type) {
    case ValueFloat:
        if (!cJSON_IsNumber(item)) fail(what + ": not a number");
        value.f = static_cast<float>(item->valuedouble);
        break;
    case ValueString:
        if (!cJSON_IsString(item)) fail(what + ": not a text");
        value.s = item->valuestring;
        break;
    case ValueBool:
        // Any non-zero integer is stored as 1, so later code can compare bool values directly;
        // true, 1 and "0x10" all end up as 1.
        value.i = toInteger(item, what) != 0 ? 1 : 0;
        break;
    // Int and record values both land here, as record codes are also kept in i.
    default:
        value.i = static_cast<int32_t>(toInteger(item, what));
        break;
    }
    return value;
}

// The key is added to the error text, giving for example "option 34817.max: not an integer".
OptionValue valueOr(const cJSON* object, const char* key, int32_t type, const OptionValue& fallback,
                    const std::string& what) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return item ? parseValue(item, type, what + "." + key) : fallback;
}

// Runs once all fields are filled in, so it also judges values that came from fallbacks. The order
// of the checks decides which message a doubly wrong option gets.
void checkOption(const OptionSpec& option, const std::string& what) {
    const bool numeric = option.type == ValueInt32 || option.type == ValueFloat;
    if (option.constraint == ConstraintRange && !numeric) fail(what + ": only numbers take a range");
    if (option.type == ValueBool && option.constraint != ConstraintNone)
        fail(what + ": a bool option has no constraint");
    // Together with the items check below, this means a record option has at least one item.
    if (option.type == ValueRecord && option.constraint != ConstraintList)
        fail(what + ": a record option is a list");
    // Both ends of the interval are refused too; 0x8800 and 0x8849 are the nearest ids allowed.
    if (option.type == ValueRecord && option.id >= 0x8801 && option.id <= 0x8848)
        fail(what + ": record options stay outside 0x8801-0x8848");
    if (option.constraint == ConstraintList && option.items.empty())
        fail(what + ": a list option needs items");
    if (option.constraint == ConstraintRange) {
        const bool isFloat = option.type == ValueFloat;
        // Compares the member that the option's type fills in. Comparing i for a float option
        // would compare zeros and let every range pass.
        auto below = [&](const OptionValue& a, const OptionValue& b) {
            return isFloat ? a.f < b.f : a.i < b.i;
        };
        // Equal limits are allowed and leave a single legal value.
        if (below(option.maximum, option.minimum)) fail(what + ": maximum below minimum");
        // Both limits are inclusive. With minimum 0 and maximum 100, a current value of 100 passes
        // and 101 fails, because the maximum is then below it.
        if (below(option.current, option.minimum) || below(option.maximum, option.current) ||
            below(option.defaultValue, option.minimum) || below(option.maximum, option.defaultValue))
            fail(what + ": current and default must lie in the range");
    }
}

// The order of the steps matters: the id comes first because the messages name it, the type before
// any value, and the items and limits before the current value, which falls back on them.
OptionSpec parseOption(const cJSON* json) {
    OptionSpec option;
    option.id = static_cast<int32_t>(toInteger(cJSON_GetObjectItemCaseSensitive(json, "id"), "option id"));
    const std::string what = "option " + std::to_string(option.id);
    option.name = stringOr(json, "name", "");
    option.type = parseType(stringOr(json, "type", "int"), option.id);
    option.constraint = parseConstraint(stringOr(json, "constraint", "none"), option.id);
    option.writable = boolOr(json, "writable", true);
    const cJSON* items = cJSON_GetObjectItemCaseSensitive(json, "list");
    if (items) {
        if (!cJSON_IsArray(items)) fail(what + ".list: not a list");
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, items) option.items.push_back(parseValue(item, option.type, what + ".list"));
    }
    // front() on an empty vector is undefined, hence the test. Without items the first value is
    // zero or an empty text.
    const OptionValue first = option.items.empty() ? OptionValue{} : option.items.front();
    option.minimum = valueOr(json, "min", option.type, OptionValue{}, what);
    // Without "max" the maximum equals the minimum, so a range option that gives only "min": 10
    // accepts nothing but 10 as its current and default value.
    option.maximum = valueOr(json, "max", option.type, option.minimum, what);
    OptionValue unitStep;
    // Only i is set, so an integer option without "step" moves by 1, while a float option reads f
    // and gets 0.
    unitStep.i = 1;
    option.step = valueOr(json, "step", option.type, unitStep, what);
    // A range starts at its minimum, since zero may lie outside it; other options start at their
    // first item. With the list [100, 200, 300] and neither "current" nor "default" given, both
    // become 100.
    const OptionValue start = option.constraint == ConstraintRange ? option.minimum : first;
    option.current = valueOr(json, "current", option.type, start, what);
    option.defaultValue = valueOr(json, "default", option.type, option.current, what);
    checkOption(option, what);
    return option;
}

void parsePages(const cJSON* json, const std::string& folder, PageSpec& pages) {
    // Without a "pages" section the defaults of PageSpec stand as they are.
    if (!json) return;
    // The present value serves as the fallback here and below, so the defaults are written once,
    // in PageSpec.
    pages.count = static_cast<int>(integerOr(json, "count", pages.count));
    pages.folder = stringOr(json, "folder", "");
    // `folder` ends in '/', so plain joining works: "samples" beside /etc/vl/vlsane.json becomes
    // /etc/vl/samples. An empty folder must stay empty, because that selects generated pages.
    if (!pages.folder.empty() && pages.folder.front() != '/') pages.folder = folder + pages.folder;
    pages.widthMm = numberOr(json, "widthMm", pages.widthMm);
    pages.heightMm = numberOr(json, "heightMm", pages.heightMm);
    pages.resolution = static_cast<int>(integerOr(json, "resolution", pages.resolution));
    pages.bits = static_cast<int>(integerOr(json, "bits", pages.bits));
    pages.duplex = boolOr(json, "duplex", pages.duplex);
    pages.blankPages = integerList(json, "blankPages");
    pages.doubleFeedAfter = static_cast<int>(integerOr(json, "doubleFeedAfter", 0));
    pages.jamAfter = static_cast<int>(integerOr(json, "jamAfter", 0));
    if (pages.bits != 1 && pages.bits != 8 && pages.bits != 24) fail("pages.bits: 1, 8 or 24");
    if (pages.count < 0 || pages.resolution < 10 || pages.resolution > 2400)
        fail("pages: count or resolution");
    if (pages.widthMm < 1 || pages.heightMm < 1 || pages.widthMm > 1000 || pages.heightMm > 5000)
        fail("pages: size out of bounds");
}

void parseFeatures(const cJSON* json, DeviceSpec& device) {
    // These three are entered before the null test, so a device has them even without a "features"
    // section. The loop below can still replace their ids, as all three names are in
    // featureNames().
    device.features["serialNumber"] = OptionSerialNumber;
    device.features["8025"] = OptionModel;
    device.features["8200"] = OptionHardwareVersion;
    if (!json) return;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, json) {
        bool known = false;
        for (const std::string& name : featureNames())
            known = known || name == item->string;
        // An unknown name is refused rather than stored, so a misspelt feature shows up at load
        // time and not as a feature that is silently missing.
        if (!known) fail(std::string("features: unknown feature ") + item->string);
        device.features[item->string] = static_cast<int32_t>(toInteger(item, item->string));
    }
}

DeviceSpec parseDevice(const cJSON* json, const std::string& folder) {
    DeviceSpec device;
    device.name = stringOr(json, "name", "");
    // An absent name and an empty one are treated alike.
    if (device.name.empty()) fail("a device needs a name");
    device.deviceId = static_cast<uint32_t>(integerOr(json, "deviceId", DeviceIdR700));
    device.online = boolOr(json, "online", true);
    device.model = stringOr(json, "model", "R700");
    device.firmware = stringOr(json, "firmware", "");
    device.serial = stringOr(json, "serial", "");
    device.motorVersion = stringOr(json, "motorVersion", "");
    device.hardwareVersion = stringOr(json, "hardwareVersion", "");
    device.deviceIdRecord = static_cast<uint32_t>(integerOr(json, "deviceIdRecord", 0));
    device.speedMode = static_cast<int>(integerOr(json, "speedMode", 0));
    device.rollerCount = static_cast<int>(integerOr(json, "rollerCount", 0));
    device.scanCount = static_cast<int>(integerOr(json, "scanCount", 0));
    device.indicators = boolOr(json, "indicators", true);
    device.feederLoaded = boolOr(json, "feederLoaded", true);
    // Only the exact text "file" selects files; any other text means bytes.
    device.fileAsPath = stringOr(json, "fileImages", "bytes") == "file";
    const cJSON* unsupported = listOr(json, "unsupported");
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, unsupported) {
        // Entries that are not texts are skipped without an error, and the set merges duplicates.
        if (cJSON_IsString(item)) device.unsupported.insert(item->valuestring);
    }
    const cJSON* admin = objectOr(json, "admin");
    device.adminUser = stringOr(admin, "user", device.adminUser);
    device.adminPassword = stringOr(admin, "password", "");
    // Maps the JSON keys to option ids. The loop below stores an entry for every row, with an
    // empty text when the key or the whole section is absent, so a lookup of these ids in
    // companyTexts finds something.
    static const std::pair<const char*, int32_t> company[] = {
        {"vendor", OptionVendor},          {"copyright", OptionCopyright},
        {"website", OptionCompanyWebsite}, {"telephone", OptionCompanyTelephone},
        {"address", OptionCompanyAddress}, {"gps", OptionCompanyGps}};
    const cJSON* companyJson = objectOr(json, "company");
    for (const auto& [key, id] : company)
        device.companyTexts[id] = stringOr(companyJson, key, "");
    device.deviceLog = stringOr(json, "deviceLog", "");
    device.customData = stringOr(json, "customData", "");
    device.distortion = static_cast<float>(numberOr(json, "distortion", 1.0));
    const cJSON* result = listOr(json, "distortionResult");
    // Positions the list does not give keep their defaults: [5] yields 5, 20 and 0.25. Entries
    // after the third are ignored. An absent list is null, for which cJSON_GetArrayItem() returns
    // null, ending the loop at once.
    for (int i = 0; i < 3 && cJSON_GetArrayItem(result, i); ++i) {
        const cJSON* value = cJSON_GetArrayItem(result, i);
        if (!cJSON_IsNumber(value)) fail("distortionResult: numbers");
        device.distortionResult[i] = value->valuedouble;
    }
    // One list for every language, or a list per language.
    const cJSON* texts = cJSON_GetObjectItemCaseSensitive(json, "correctionTexts");
    if (cJSON_IsObject(texts)) {
        const cJSON* language = nullptr;
        cJSON_ArrayForEach(language, texts) {
            if (!cJSON_IsArray(language))
                fail("correctionTexts: not a list for " + std::string(language->string));
            // The reference creates the entry even when the list is empty. A language given as []
            // thus has its own empty list, and correctionTextsFor() does not fall back to another
            // one for it.
            std::vector<std::string>& into = device.correctionTexts[language->string];
            cJSON_ArrayForEach(item, language) {
                if (cJSON_IsString(item)) into.push_back(item->valuestring);
            }
        }
    } else {
        // Reached for a list and for an absent key; listOr() refuses everything else. An empty
        // list adds no entry under "", unlike an empty list for a language.
        cJSON_ArrayForEach(item, listOr(json, "correctionTexts")) {
            if (cJSON_IsString(item)) device.correctionTexts[""].push_back(item->valuestring);
        }
    }
    const cJSON* ui = objectOr(json, "settingsUi");
    device.settingsUi.show = boolOr(ui, "show", true);
    device.settingsUi.window = boolOr(ui, "window", true);
    device.settingsUi.action = stringOr(ui, "action", "scan");
    device.settingsUi.delayMs = static_cast<int>(integerOr(ui, "delayMs", 20));
    parseFeatures(objectOr(json, "features"), device);
    const cJSON* options = listOr(json, "options");
    // cJSON_ArrayForEach() does nothing for a null list, so a device without "options" simply has
    // none. The order of the file is kept.
    cJSON_ArrayForEach(item, options) device.options.push_back(parseOption(requireObject(item, "options")));
    parsePages(objectOr(json, "pages"), folder, device.pages);
    return device;
}

// Only builds the path and creates no folder. A variable that is set but empty counts as unset;
// without either one the result is /tmp/.local/share/vlsane.
std::string defaultStateDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/vlsane";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/vlsane";
}

} // namespace

// Returns a reference into the map, or to a static empty list when no key matches, so nothing is
// copied. The reference holds only while this DeviceSpec lives and the entry is not removed.
const std::vector<std::string>& DeviceSpec::correctionTextsFor(const std::string& language) const {
    static const std::vector<std::string> none;
    // The order is the precedence: for "fr" it tries "fr", then "", then "en". An entry found with
    // an empty list still ends the search.
    for (const std::string& key : {language, std::string(), std::string("en")}) {
        const auto found = correctionTexts.find(key);
        if (found != correctionTexts.end()) return found->second;
    }
    return none;
}

// parseFeatures() accepts only these names, so a new feature must be added here before a
// configuration can give it an option id. The list is built on the first call, which C++ makes
// thread-safe for a local static.
const std::vector<std::string>& featureNames() {
    static const std::vector<std::string> names = {"borderDetection",
                                                   "resolution",
                                                   "deskew",
                                                   "brightness",
                                                   "contrast",
                                                   "gamma",
                                                   "8092",
                                                   "doubleFeed",
                                                   "scanCount",
                                                   "8107",
                                                   "autoScan",
                                                   "8113",
                                                   "autoColor",
                                                   "colorMode",
                                                   "8022",
                                                   "paperSize",
                                                   "orientation",
                                                   "autoSize",
                                                   "8106",
                                                   "rotation",
                                                   "duplex",
                                                   "8097",
                                                   "discardBlank",
                                                   "8091",
                                                   "8037",
                                                   "filter",
                                                   "8007",
                                                   "imageFileFormat",
                                                   "serialNumber",
                                                   "8111",
                                                   "8114",
                                                   "8105",
                                                   "8104",
                                                   "8025",
                                                   "8200"};
    return names;
}

Config loadConfig(const std::string& path) {
    Config config;
    config.path = path;
    const size_t slash = path.find_last_of('/');
    // The slash is kept, as later joins depend on it: /etc/vl/a.json gives /etc/vl/, /a.json gives
    // / and a bare a.json gives ./.
    config.folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    const std::string text = readFile(path);
    // root owns the whole tree, and every cJSON pointer used below borrows from it. Config holds
    // copies of texts and numbers, so nothing in the result refers to the tree once it is freed.
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    if (!root || !cJSON_IsObject(root.get())) fail("not a JSON object: " + path);
    const cJSON* json = root.get();
    config.stateDir = stringOr(json, "stateDir", "");
    // An empty text means the same as an absent key. This test must come first, because front() on
    // an empty string has no character to give.
    if (config.stateDir.empty())
        config.stateDir = defaultStateDir();
    else if (config.stateDir.front() != '/')
        config.stateDir = config.folder + config.stateDir;
    config.driverVersion = stringOr(json, "driverVersion", config.driverVersion);
    config.driverLog = stringOr(json, "driverLog", "");
    // A null section needs no special case: the reads below then return their fallbacks.
    const cJSON* timing = objectOr(json, "timing");
    config.timing.pagesPerMinute = static_cast<int>(integerOr(timing, "pagesPerMinute", 0));
    config.timing.correctionStepMs = static_cast<int>(integerOr(timing, "correctionStepMs", 10));
    config.timing.firmwareWriteMs = static_cast<int>(integerOr(timing, "firmwareWriteMs", 20));
    const cJSON* statuses = objectOr(json, "statuses");
    const cJSON* item = nullptr;
    // The value is looked up again by its key, so each status may be a list or a single integer.
    // If a key occurs twice, both passes find the first one.
    cJSON_ArrayForEach(item, statuses) config.statuses[item->string] = integerList(statuses, item->string);
    const cJSON* devices = listOr(json, "devices");
    // An absent or empty list gives a configuration without devices, which is not an error here.
    cJSON_ArrayForEach(item, devices)
        config.devices.push_back(parseDevice(requireObject(item, "devices"), config.folder));
    return config;
}

std::string defaultConfigPath() {
    const char* fromEnvironment = std::getenv("VLSANE_CONFIG");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    Dl_info info{};
    // Asks the dynamic linker which module holds this very function, which finds the shared
    // library itself and not the program that loaded it.
    if (dladdr(reinterpret_cast<const void*>(&defaultConfigPath), &info) && info.dli_fname) {
        std::string library = info.dli_fname;
        const size_t slash = library.find_last_of('/');
        // For /usr/lib/sane/libx.so the result is /usr/lib/sane/vlsane.json. A module name without
        // a slash tells no folder, so the bare file name below is used, relative to the working
        // directory.
        if (slash != std::string::npos) return library.substr(0, slash + 1) + "vlsane.json";
    }
    return "vlsane.json";
}

} // namespace vlsane
