// Options of the simulated scanner: descriptors, enumeration with role bits, writes, device
// options and the configurations shipped in data/scanners.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sane_driver.h"
#include "test_support.h"

namespace vlsane::test {
namespace {

// One reported value as text with its role bits and constraint.
struct Reported {
    // Every value is kept as text so that bools, ints, floats, strings and records compare through
    // one operator. Floats use the default stream format, so 0.1f is expected as "0.1" and 3.0f as
    // "3".
    std::string value;
    int32_t roles;
    int32_t constraint;
    bool operator==(const Reported& other) const {
        return value == other.value && roles == other.roles && constraint == other.constraint;
    }
};
// Lets a failed comparison print readable entries. Roles appear as the plain sum of their bits.
std::ostream& operator<<(std::ostream& out, const Reported& r) {
    return out << "{" << r.value << ", " << r.roles << ", " << r.constraint << "}";
}

// The type has to be filled in before enumeration starts, because the callback receives untyped
// pointers and has nothing else to tell it what they point to.
struct Collector {
    int32_t type;
    std::vector<Reported> values;
};

// Callback for enumerateOptionValues. It casts the pointer according to the collector's type,
// turns the value into text and appends it, so the vector keeps the order in which values were
// reported. It returns true for every value, and the tests count on receiving the whole set.
bool collect(const void* value, int32_t roles, int32_t constraint, void* context) {
    auto* collector = static_cast<Collector*>(context);
    std::ostringstream text;
    switch (collector->type) {
    case ValueBool:
        // The byte is widened to int first; streamed as uint8_t it would come out as a character
        // instead of "1".
        text << int(*static_cast<const uint8_t*>(value));
        break;
    case ValueFloat:
        text << *static_cast<const float*>(value);
        break;
    case ValueString:
        text << *static_cast<const std::string*>(value);
        break;
    case ValueRecord:
        // Only the code of a record is kept, which is why the record list 0x1001 is expected as
        // "2", "0", "4".
        text << static_cast<const OptionRecord*>(value)->code;
        break;
    default:
        text << *static_cast<const int32_t*>(value);
        break;
    }
    collector->values.push_back({text.str(), roles, constraint});
    return true;
}

class Options : public FreshState {
protected:
    // The assertions return from this helper only, so a test body carries on after a failed open.
    void open(const std::string& profile) {
        useProfile(profile);
        ASSERT_EQ(initialize(0), 0);
        // Set before the scanner is opened, so that TearDown still uninitializes when open_scanner
        // fails.
        initialized_ = true;
        ASSERT_EQ(open_scanner(DeviceIdR700, &scanner_, false), 0);
    }
    // Releases the scanner before the library is uninitialized. The fields are not reset here, so
    // a test that calls this by hand must clear them itself.
    void TearDown() override {
        if (scanner_) scanner_->release();
        if (initialized_) uninitialize(0);
    }
    // Asks the descriptor for the type first, since collect needs it to read the values. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<Reported> enumerate(int32_t option) {
        Collector collector{0, {}};
        int32_t constraint = 0;
        EXPECT_TRUE(scanner_->queryOptionDescriptor(option, &collector.type, &constraint, 0)) << option;
        EXPECT_EQ(scanner_->enumerateOptionValues(option, collect, &collector), 0);
        return collector.values;
    }
    // Returns the first entry carrying RoleCurrent, or "none" if no entry has it. For 0x8809 in
    // the full profile this skips minimum, maximum and step and gives "1".
    std::string current(int32_t option) {
        for (const Reported& r : enumerate(option))
            if (r.roles & RoleCurrent) return r.value;
        return "none";
    }

    ScannerInterface* scanner_ = nullptr;
    bool initialized_ = false;
};

TEST_F(Options, EnumerationReportsEveryValueWithItsRoles) {
    open("full");
    struct Case {
        int32_t option;
        std::vector<Reported> expected;
    };
    // The last number of each entry is the constraint: 2 goes with ranges, 1 with lists and 0 with
    // neither. Ranges report current and default as separate entries even when equal, as with the
    // two "200" entries, while a list item that is both gets the two bits combined in one entry.
    const Case cases[] = {
        // Int32 range: minimum, maximum, step, current, default
        {0x8801,
         {{"100", RoleMinimum, 2},
          {"600", RoleMaximum, 2},
          {"50", RoleStep, 2},
          {"200", RoleCurrent, 2},
          {"200", RoleDefault, 2}}},
        // Int32 list: each item once, current and default marked
        {0x8802, {{"0", 0, 1}, {"1", 0, 1}, {"2", RoleCurrent | RoleDefault, 1}}},
        // float range with current and default apart
        {0x8809,
         {{"0.5", RoleMinimum, 2},
          {"3", RoleMaximum, 2},
          {"0.1", RoleStep, 2},
          {"1", RoleCurrent, 2},
          {"2.2", RoleDefault, 2}}},
        // bool: current and default as bytes
        {0x880C, {{"1", RoleCurrent, 0}, {"1", RoleDefault, 0}}},
        // string list with current and default apart
        {0x882F, {{"Normal", RoleDefault, 1}, {"Fine", RoleCurrent, 1}, {"Super fine", 0, 1}}},
        // record list
        {0x1001, {{"2", RoleCurrent | RoleDefault, 1}, {"0", 0, 1}, {"4", 0, 1}}},
        // device option: the firmware number
        {0x8855, {{"R7393B0500", RoleCurrent, 0}, {"R7393B0500", RoleDefault, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enumerate(c.option), c.expected) << std::hex << c.option;
    // An unsupported option must fail without calling the callback at all, hence the check that
    // nothing was collected.
    Collector none{ValueInt32, {}};
    EXPECT_EQ(scanner_->enumerateOptionValues(0x8859, collect, &none), StatusUnsupported);
    EXPECT_TRUE(none.values.empty());
}

// A current or default value missing from the list is reported as an extra entry after the items,
// with RoleStep added to its role.
TEST_F(Options, ListValuesOutsideTheItemsCarryTheStepBitToo) {
    useConfigText(R"({"devices": [{"name": "x", "deviceId": "0x6B1E0700", "options": [
        {"id": "0x8813", "type": "int", "constraint": "list", "list": [5, 10, 20], "current": 10, "default": 7},
        {"id": "0x8814", "type": "int", "constraint": "list", "list": [1, 9], "current": 5, "default": 1}]}]})");
    ASSERT_EQ(initialize(0), 0);
    initialized_ = true;
    ASSERT_EQ(open_scanner(DeviceIdR700, &scanner_, false), 0);
    // The current value 10 is an item and is marked in place; the default 7 is not among 5, 10, 20
    // and so comes last with the step bit.
    EXPECT_EQ(enumerate(0x8813),
              (std::vector<Reported>{
                  {"5", 0, 1}, {"10", RoleCurrent, 1}, {"20", 0, 1}, {"7", RoleDefault | RoleStep, 1}}));
    // The opposite case: the default 1 is an item, while the current value 5 falls outside 1 and 9
    // and is appended.
    EXPECT_EQ(enumerate(0x8814),
              (std::vector<Reported>{{"1", RoleDefault, 1}, {"9", 0, 1}, {"5", RoleCurrent | RoleStep, 1}}));
    // 7 is this option's own default, yet writing it is refused because it is not an item.
    int32_t unlisted = 7;
    EXPECT_EQ(scanner_->setOptionValue(0x8813, &unlisted), StatusInvalid) << "writes still take items only";
}

TEST_F(Options, ARefusedWriteLeavesTheValue) {
    open("full");
    struct Case {
        const char* what;
        int32_t option;
        int32_t type;
        // A double holds both the integer and the float cases; the loop converts it to the type
        // the case names.
        double number;
        int32_t status;
    };
    const Case cases[] = {{"above the range", 0x8801, ValueInt32, 700, StatusInvalid},
                          {"below the range", 0x8801, ValueInt32, 50, StatusInvalid},
                          {"not in the list", 0x8802, ValueInt32, 7, StatusInvalid},
                          {"float outside", 0x8809, ValueFloat, 3.5, StatusInvalid},
                          {"read-only option", 0x883B, ValueInt32, 100, StatusAccessDenied},
                          {"read-only device option", 0x8855, ValueInt32, 1, StatusAccessDenied},
                          {"record option", 0x1001, ValueInt32, 4, StatusAccessDenied}};
    for (const Case& c : cases) {
        // Read before each write and compared afterwards, so a write that returns the right error
        // but still changes the value is caught.
        const std::string before = current(c.option);
        int32_t integer = static_cast<int32_t>(c.number);
        float real = static_cast<float>(c.number);
        // Options 0x8855 and 0x1001 hold text and a record but are handed an int32_t here, so
        // their refusal has to come before the value is read through the pointer.
        void* value = c.type == ValueFloat ? static_cast<void*>(&real) : static_cast<void*>(&integer);
        EXPECT_EQ(scanner_->setOptionValue(c.option, value), c.status) << c.what;
        EXPECT_EQ(current(c.option), before) << c.what;
    }
    int32_t value = 0;
    // An id the scanner does not know gives StatusUnsupported, distinct from the
    // StatusAccessDenied of a known read-only option.
    EXPECT_EQ(scanner_->setOptionValue(0x7777, &value), StatusUnsupported);
}

TEST_F(Options, AcceptedWritesTakeEffectAndRangeValuesMoveToTheirStep) {
    open("full");
    // The range starts at 100 with step 50, so 320 lies 4.4 steps up and becomes 100 + 4 * 50 =
    // 300. The adjusted value is also stored through the caller's pointer, so the argument is both
    // input and output.
    int32_t resolution = 320;
    ASSERT_EQ(scanner_->setOptionValue(0x8801, &resolution), 0);
    EXPECT_EQ(resolution, 300) << "written back";
    EXPECT_EQ(current(0x8801), "300");
    std::string text = "Super fine";
    ASSERT_EQ(scanner_->setOptionValue(0x882F, &text), 0);
    EXPECT_EQ(current(0x882F), "Super fine");
    // A bool is passed as one byte, and a nonzero value such as 7 is stored as 1.
    uint8_t on = 7;
    ASSERT_EQ(scanner_->setOptionValue(0x8803, &on), 0);
    EXPECT_EQ(current(0x8803), "1");
    // The journal line holds the requested value as well as the one stored after the step
    // adjustment.
    EXPECT_TRUE(journalHas("setOptionValue(option=0x8801, value=320) -> 0 as 300"));
}

TEST_F(Options, DeviceOptionsAnswerFromTheDevice) {
    open("full");
    EXPECT_EQ(current(0x8854), "VORLASCAN R700");
    EXPECT_EQ(current(0x8856), "R7A0000001");
    EXPECT_EQ(current(0x884B), "VORLA");
    EXPECT_EQ(current(0x9902), "1200");
    EXPECT_EQ(current(0x885D), "M1.02");
    // Null output pointers are accepted, so the call can serve purely as a test for whether the
    // option exists.
    EXPECT_TRUE(scanner_->queryOptionDescriptor(0x885C, nullptr, nullptr, 0)) << "the profile has a language";

    // 0x9902 starts at 1200. Writing 5 is refused, whereas writing 0 is accepted and sets the
    // reading to 0.
    int32_t notZero = 5;
    EXPECT_EQ(scanner_->setOptionValue(0x9902, &notZero), StatusInvalid);
    int32_t zero = 0;
    EXPECT_EQ(scanner_->setOptionValue(0x9902, &zero), 0);
    EXPECT_EQ(current(0x9902), "0");

    struct Login {
        const char* user;
        const char* password;
        int32_t status;
    };
    for (const Login& login : {Login{"admin", "vorla", 0}, Login{"admin", "wrong", StatusAccessDenied},
                               Login{"", "", StatusAccessDenied}}) {
        // The login record is 64 bytes with the user name at offset 0 and the password at offset
        // 32. Zero filling terminates both texts and leaves both fields empty in the last case.
        char record[64] = {};
        std::memcpy(record, login.user, std::strlen(login.user));
        std::memcpy(record + 32, login.password, std::strlen(login.password));
        EXPECT_EQ(scanner_->setOptionValue(0x9900, record), login.status) << login.user << login.password;
    }
}

TEST_F(Options, LogsAreWrittenToTheNamedFileAndCleared) {
    open("full");
    // The wide character U+00E9 must reach the file as the two UTF-8 bytes C3 A9, and the second
    // argument appears as the "[1]" prefix.
    log_info(L"scanner opened \u00e9\r\n", 1);
    const std::string path = std::string(std::getenv("TMPDIR")) + "/driver.log";
    int32_t length = static_cast<int32_t>(path.size());
    ASSERT_TRUE(scanner_->writeOptionString(0x9903, path.c_str(), &length));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[1] scanner opened \xc3\xa9\r\n"), std::string::npos) << text.str();
    // Writing zero to the log option clears the log. The second write to the same path then has to
    // leave an empty file, which also shows that the file is replaced and not appended to.
    int32_t zero = 0;
    ASSERT_EQ(scanner_->setOptionValue(0x9903, &zero), 0);
    ASSERT_TRUE(scanner_->writeOptionString(0x9903, path.c_str(), &length));
    std::ifstream cleared(path);
    EXPECT_EQ(cleared.peek(), std::char_traits<char>::eof());
    const std::string missing = "/nonexistent-folder/x.log";
    length = static_cast<int32_t>(missing.size());
    EXPECT_FALSE(scanner_->writeOptionString(0x9904, missing.c_str(), &length));
    // The path is usable here, but 0x8801 is an ordinary setting and not a log, so the call must
    // return false.
    EXPECT_FALSE(scanner_->writeOptionString(0x8801, path.c_str(), &length));
}

TEST_F(Options, FeatureGettersFollowTheProfile) {
    struct Case {
        const char* profile;
        bool features;
        bool indicators;
        bool language;
    };
    // The getters for the features are expected to be all present or all absent within a profile.
    // Indicators vary separately: "minimal" has them although it has no features.
    for (const Case& c : {Case{"full", true, true, true}, Case{"no-indicators", false, false, false},
                          Case{"no-features", false, false, false}, Case{"minimal", false, true, false}}) {
        open(c.profile);
        ScannerInterface& s = *scanner_;
        const int32_t ids[] = {s.borderDetectionOptionId(),
                               s.deskewOptionId(),
                               s.gammaOptionId(),
                               s.optionId8092(),
                               s.doubleFeedOptionId(),
                               s.optionId8107(),
                               s.autoScanOptionId(),
                               s.optionId8113(),
                               s.autoColorOptionId(),
                               s.optionId8022(),
                               s.orientationOptionId(),
                               s.autoSizeOptionId(),
                               s.optionId8106(),
                               s.rotationOptionId(),
                               s.optionId8097(),
                               s.optionId8091(),
                               s.optionId8037(),
                               s.filterOptionId(),
                               s.optionId8007(),
                               s.imageFileFormatOptionId(),
                               s.optionId8111(),
                               s.optionId8114(),
                               s.optionId8105(),
                               s.optionId8104()};
        for (int32_t id : ids) {
            // A getter returns a positive id when its option exists. Each positive id must also be
            // known to queryOptionDescriptor, so getters and descriptors cannot drift apart.
            EXPECT_EQ(id > 0, c.features) << c.profile;
            if (id > 0) {
                EXPECT_TRUE(s.queryOptionDescriptor(id, nullptr, nullptr, 0)) << c.profile << " " << id;
            }
        }
        EXPECT_EQ(s.hasIndicators(), c.indicators) << c.profile;
        EXPECT_EQ(s.queryOptionDescriptor(0x885C, nullptr, nullptr, 0), c.language) << c.profile;
        // The serial number getter does not follow the features flag: "minimal" and
        // "no-indicators" have it while their feature getters are absent. The std::string makes
        // this a comparison of text instead of pointers.
        const bool hasSerialGetter = std::string(c.profile) != "no-features";
        EXPECT_EQ(s.serialNumberOptionId() > 0, hasSerialGetter) << c.profile;
        // Closes this profile so the next one can be initialized. Clearing the fields afterwards
        // keeps the framework's own TearDown from releasing the last scanner a second time.
        TearDown();
        scanner_ = nullptr;
        initialized_ = false;
    }
}

TEST_F(Options, TheFullProfileDescribesEveryBridgedOptionSafely) {
    open("full");
    // Covers all 72 ids from 0x8801 to 0x8848 without gaps. ASSERT stops at the first missing one,
    // since the checks below need its type and constraint.
    for (int32_t id = 0x8801; id <= 0x8848; ++id) {
        int32_t type = 0;
        // Starts at -1 so that a bool descriptor which leaves the constraint unset does not pass
        // as ConstraintNone.
        int32_t constraint = -1;
        ASSERT_TRUE(scanner_->queryOptionDescriptor(id, &type, &constraint, 0)) << std::hex << id;
        EXPECT_NE(type, ValueRecord) << std::hex << id;
        if (type == ValueBool) {
            EXPECT_EQ(constraint, ConstraintNone) << std::hex << id;
        }
        if (constraint == ConstraintRange) {
            EXPECT_TRUE(type == ValueInt32 || type == ValueFloat) << std::hex << id;
        }
    }
}

// Has no scanner of its own, because these tests only initialize and uninitialize the library.
class Configurations : public FreshState {};

TEST_F(Configurations, ShippedProfilesLoadAndBrokenOnesAreRefused) {
    struct Case {
        std::string path;
        bool loads;
    };
    const std::string folder = std::string(std::getenv("TMPDIR")) + "/";
    // The temporary stream is destroyed at the end of its statement, so the file is flushed and
    // closed before its path is returned to the table.
    auto write = [&](const char* name, const char* text) {
        std::ofstream(folder + name) << text;
        return folder + name;
    };
    // The refused files cover a missing file, cut-off JSON, a bool with a list, a current value of
    // 11 above a maximum of 10, and a record type on 0x8801. The id 34817 is 0x8801 in decimal;
    // ids may be numbers or hex strings.
    const Case cases[] = {
        {profilePath("full"), true},
        {profilePath("minimal"), true},
        {profilePath("no-indicators"), true},
        {profilePath("no-features"), true},
        {std::string(VL_SOURCE_DIR) + "/maker/sane/vlsane.json", true},
        {folder + "absent.json", false},
        {write("broken.json", "{\"devices\": ["), false},
        {write("bool-list.json", R"({"devices": [{"name": "x", "options": [{"id": 34817, "type": "bool",
            "constraint": "list", "list": [0, 1]}]}]})"),
         false},
        {write("out-of-range.json", R"({"devices": [{"name": "x", "options": [{"id": 34817, "type": "int",
            "constraint": "range", "min": 0, "max": 10, "current": 11}]}]})"),
         false},
        {write("bridged-record.json",
               R"({"devices": [{"name": "x", "options": [{"id": "0x8801", "type": "record",
            "constraint": "list", "list": [2]}]}]})"),
         false},
    };
    for (const Case& c : cases) {
        setenv("VLSANE_CONFIG", c.path.c_str(), 1);
        const int status = initialize(0);
        EXPECT_EQ(status == 0, c.loads) << c.path;
        // Only a successful initialize is undone, so every case starts from an uninitialized
        // library.
        if (status == 0) uninitialize(0);
    }
}

} // namespace
} // namespace vlsane::test
