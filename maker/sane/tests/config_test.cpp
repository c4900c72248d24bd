// The configuration reader refuses a value of the wrong JSON kind with an error naming its key.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Config.h"
#include "test_support.h"

namespace vlsane::test {
namespace {

// The key is the one the message must contain, which for a wrong element is the key of its list:
// {"devices":[3]} has to name "devices".
struct WrongKind {
    const char* json;
    const char* key; // the error names it
};

// GoogleTest finds this by argument-dependent lookup and shows the key for a failed case; without
// it the struct would be printed as raw bytes.
void PrintTo(const WrongKind& c, std::ostream* os) {
    *os << c.key;
}

class ConfigurationOfWrongKind : public ::testing::TestWithParam<WrongKind> {};

TEST_P(ConfigurationOfWrongKind, IsRefusedWithTheKeyNamed) {
    const WrongKind c = GetParam();
    const std::string path = useConfigText(c.json);
    // A load that succeeds is recorded as a failure without throwing, so the handler below does
    // not see it. An exception that is not a runtime_error passes the handler and fails the test
    // as well.
    try {
        loadConfig(path);
        ADD_FAILURE() << "loaded " << c.json;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
    }
}

// Several keys appear twice or more, because both the container and its elements can be of the
// wrong kind: "devices" is tried as an object, as a list holding a number and as a list holding a
// list.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigurationOfWrongKind,
    ::testing::Values(
        WrongKind{R"({"devices":[{"name":"V","features":[3]}]})", "features"},
        WrongKind{R"({"statuses":[1,2]})", "statuses"}, WrongKind{R"({"statuses":"startScan"})", "statuses"},
        WrongKind{R"({"devices":{"name":"V"}})", "devices"}, WrongKind{R"({"devices":[3]})", "devices"},
        WrongKind{R"({"devices":[["V"]]})", "devices"}, WrongKind{R"({"timing":[0]})", "timing"},
        WrongKind{R"({"devices":[{"name":"V","pages":[3]}]})", "pages"},
        WrongKind{R"({"devices":[{"name":"V","options":{"id":1}}]})", "options"},
        WrongKind{R"({"devices":[{"name":"V","options":[7]}]})", "options"},
        WrongKind{R"({"devices":[{"name":"V","settingsUi":"scan"}]})", "settingsUi"},
        WrongKind{R"({"devices":[{"name":"V","admin":["admin"]}]})", "admin"},
        WrongKind{R"({"devices":[{"name":"V","company":"x"}]})", "company"},
        WrongKind{R"({"devices":[{"name":"V","unsupported":{"a":1}}]})", "unsupported"},
        WrongKind{R"({"devices":[{"name":"V","distortionResult":{"a":1}}]})", "distortionResult"},
        WrongKind{R"({"devices":[{"name":"V","correctionTexts":"x"}]})", "correctionTexts"},
        WrongKind{R"({"devices":[{"name":"V","correctionTexts":{"zh_CN":"x"}}]})", "correctionTexts"}));

// The correction's texts: one list serves every language; a list per language gives each its own,
// and a language without one takes the English texts.
TEST(Configuration, CorrectionTextsComeInTheAskedLanguage) {
    const Config perLanguage = loadConfig(useConfigText(
        R"({"devices":[{"name":"V","correctionTexts":{"en":["Preparing"],"zh_CN":["准备"]}}]})"));
    const Config oneList =
        loadConfig(useConfigText(R"({"devices":[{"name":"V","correctionTexts":["Preparing"]}]})"));
    const Config none = loadConfig(useConfigText(R"({"devices":[{"name":"V"}]})"));
    // The cases refer to the three configurations above instead of copying them, so those have to
    // live until the loop ends. A device without any texts answers an empty list and not an error.
    const struct {
        const Config& config;
        const char* language;
        std::vector<std::string> texts;
    } cases[] = {{perLanguage, "zh_CN", {"准备"}},   {perLanguage, "en", {"Preparing"}},
                 {perLanguage, "fr", {"Preparing"}}, {oneList, "zh_CN", {"Preparing"}},
                 {oneList, "en", {"Preparing"}},     {none, "zh_CN", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(c.config.devices.at(0).correctionTextsFor(c.language), c.texts) << c.language;
}

// The counterpart of the refusals: many of the same keys with values of the right kind, so that a
// reader refusing everything would fail here.
TEST(Configuration, OfTheRightKindsLoads) {
    const std::string path = useConfigText(
        R"({"timing":{"pagesPerMinute":5},"statuses":{"startScan":[275, 9]},
            "devices":[{"name":"V","features":{"resolution":"0x8801"},"unsupported":["deviceId"],
                        "settingsUi":{"action":"none"},"pages":{"count":2},"distortionResult":[1,2,3],
                        "options":[{"id":"0x8801","type":"int","constraint":"list","list":[100,200]}]}]})");
    const Config config = loadConfig(path);
    ASSERT_EQ(config.devices.size(), 1u);
    EXPECT_EQ(config.statuses.at("startScan"), (std::vector<int>{275, 9}));
    // The configuration gives the number as the string "0x8801", since JSON has no hexadecimal
    // numbers; the reader has to convert it.
    EXPECT_EQ(config.devices[0].features.at("resolution"), 0x8801);
    EXPECT_EQ(config.devices[0].options.size(), 1u);
    EXPECT_EQ(config.devices[0].pages.count, 2);
    EXPECT_EQ(config.timing.pagesPerMinute, 5);
}

} // namespace
} // namespace vlsane::test
