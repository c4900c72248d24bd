// What the driver and its settings window tell each other, and the window's language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SettingsProtocol.h"
#include "SettingsWindow.h"

namespace vlsane::test {
namespace {

TEST(SettingsProtocol, ARequestReadsBackAsWritten) {
    SettingsRequest request;
    request.device = "VORLASCAN R700\nsecond line";
    request.language = "zh_CN";
    request.mayScan = true;
    request.choices = {{SettingColorMode, SettingsChoice::List, 2, {0, 1, 2}},
                       {SettingResolution, SettingsChoice::Range, 200, {100, 600, 50}},
                       {SettingDuplex, SettingsChoice::Bool, 1, {}},
                       {SettingPaperSize, SettingsChoice::List, -5, {1, 3, 5}}};
    SettingsRequest read;
    ASSERT_TRUE(readRequest(writeRequest(request), read));
    EXPECT_EQ(read.device, "VORLASCAN R700 second line") << "a name stays on its line";
    EXPECT_EQ(read.language, "zh_CN");
    EXPECT_TRUE(read.mayScan);
    ASSERT_EQ(read.choices.size(), 4u);
    for (size_t i = 0; i < read.choices.size(); ++i) {
        EXPECT_EQ(read.choices[i].key, request.choices[i].key);
        EXPECT_EQ(read.choices[i].kind, request.choices[i].kind);
        EXPECT_EQ(read.choices[i].current, request.choices[i].current);
        EXPECT_EQ(read.choices[i].items, request.choices[i].items);
    }
}

TEST(SettingsProtocol, BrokenRequestsAreRefused) {
    const char* const broken[] = {
        "",
        "vlsane-settings 2\nend\n",
        "vlsane-settings 1\ndevice x\n",                                  // no end
        "vlsane-settings 1\nchoice colorMode list 2\nend\n",              // a list without items
        "vlsane-settings 1\nchoice resolution range 1 600 100 50\nend\n", // minimum above maximum
        "vlsane-settings 1\nchoice resolution range 1 100 600 0\nend\n",  // no step
        "vlsane-settings 1\nchoice duplex bool 1 1\nend\n",
        "vlsane-settings 1\nchoice colorMode list x 1\nend\n",
        "vlsane-settings 1\nchoice colorMode list 99999999999 1\nend\n",
        "vlsane-settings 1\nchoice colorMode wheel 1 1\nend\n",
        "vlsane-settings 1\nunknown line\nend\n",
    };
    for (const char* text : broken) {
        SettingsRequest request;
        EXPECT_FALSE(readRequest(text, request)) << text;
    }
}

TEST(SettingsProtocol, AnswersReadBackAndAnythingElseIsACancel) {
    struct Case {
        const char* text;
        SettingsAnswer::Action action;
        size_t values;
    };
    const Case cases[] = {
        {"set colorMode 1\nset resolution 300\naccept\n", SettingsAnswer::Accept, 2},
        {"set duplex 1\nscan\n", SettingsAnswer::Scan, 1},
        {"set duplex 1\ncancel\n", SettingsAnswer::Cancel, 0},
        {"set duplex 1\n", SettingsAnswer::Cancel, 0}, // the window ended before its answer
        {"", SettingsAnswer::Cancel, 0},
        {"set duplex one\naccept\n", SettingsAnswer::Cancel, 0},
        {"garbage\naccept\n", SettingsAnswer::Cancel, 0},
    };
    for (const Case& c : cases) {
        const SettingsAnswer answer = readAnswer(c.text);
        EXPECT_EQ(answer.action, c.action) << c.text;
        EXPECT_EQ(answer.values.size(), c.values) << c.text;
    }
    SettingsAnswer written;
    written.action = SettingsAnswer::Scan;
    written.values = {{SettingColorMode, 0}, {SettingResolution, 300}};
    const SettingsAnswer read = readAnswer(writeAnswer(written));
    EXPECT_EQ(read.action, SettingsAnswer::Scan);
    EXPECT_EQ(read.values, written.values);
}

TEST(SettingsWindowLanguage, TheHostsLanguageThenTheLocale) {
    struct Case {
        int32_t hostLanguage;
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    // This test program has no language library: without a host language the locale decides.
    const Case cases[] = {
        {37, "C", "C", "zh_CN"},       // TWLG_CHINESE
        {39, "C", "C", "zh_CN"},       // TWLG_CHINESE_SIMPLIFIED
        {2, "zh_CN.UTF-8", "", "en"},  // TWLG_ENGLISH wins over the locale
        {13, "zh_CN.UTF-8", "", "en"}, // TWLG_USA
        {-1, "zh_CN.UTF-8", "C", "zh_CN"},
        {-1, "", "zh_TW.UTF-8", "zh_CN"}, // LC_ALL empty: LANG
        {-1, "de_DE.UTF-8", "zh_CN", "en"},
        {-1, "", "", "en"},
    };
    for (const Case& c : cases) {
        ::setenv("LC_ALL", c.lcAll, 1);
        ::setenv("LANG", c.lang, 1);
        ::unsetenv("LC_MESSAGES");
        EXPECT_EQ(SettingsWindow::chooseLanguage(c.hostLanguage), c.expected)
            << c.hostLanguage << " " << c.lcAll << " " << c.lang;
    }
}

TEST(SettingsWindowProgram, TheWindowProgramLiesBesideTheDriver) {
    // The window program is built 64-bit only; a 32-bit driver finds it in the program folder beside
    // its own, which a 32-bit test program does not stand in.
    if (sizeof(void*) == 4) GTEST_SKIP() << "the window program is built 64-bit only";
    const std::string program = SettingsWindow::programPath();
    ASSERT_FALSE(program.empty());
    EXPECT_NE(program.find("vlsane-settings"), std::string::npos);
}

} // namespace
} // namespace vlsane::test
