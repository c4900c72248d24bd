/*
 * Checks where the tool looks for its configuration and which password it reads from there. The
 * path tests only set environment variables and compare strings. The password tests write a small
 * file into a temporary folder, or name one that doesn't exist, and compare the answer. Wherever
 * no usable password is stored, the default one is expected.
 */
#include "ToolConfig.h"

#include "PasswordScramble.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace {

class ToolConfigFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::string writeConfig(const QByteArray& content) {
        const QString path = folder.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        // Not an ASSERT, since that returns without a value and can't be used in a function that
        // returns a string. The file is closed, and so flushed, when the function returns.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path.toStdString();
    }

    QTemporaryDir folder;
};

TEST_F(ToolConfigFile, LiesUnderTheApplicationDataFolder) {
    // The environment is shared by the whole process, so each path test sets or clears the
    // variables it depends on.
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(toolConfigFilePath(), "/data/home/VorlaScan/Cfg/config.ini");
    // An empty variable counts as unset, and the path falls back to the home folder.
    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", "/home/service", 1);
    EXPECT_EQ(toolConfigFilePath(), "/home/service/.local/share/VorlaScan/Cfg/config.ini");
}

TEST_F(ToolConfigFile, IsReadFromTheWorkingDirectoryWithoutAnyDataFolder) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(toolConfigFilePath(), "config.ini");
}

struct PasswordCase {
    const char* name;
    QByteArray content; // empty: no file
    const char* expected;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.name;
}

class ExpectedPassword : public ToolConfigFile, public testing::WithParamInterface<PasswordCase> {};

TEST_P(ExpectedPassword, ComesFromTheStoredFormOrTheDefault) {
    std::string path = GetParam().content.isEmpty()
                           ? folder.filePath(QStringLiteral("absent.ini")).toStdString()
                           : writeConfig(GetParam().content);
    EXPECT_EQ(readExpectedPassword(path), QString::fromUtf8(GetParam().expected));
}

// The stored form is the password laid out in rows of four, padded with plus signs and read column
// by column. For "aebfcgd+" the rows are "abcd" and "efg+", which gives "abcdefg". Eight
// characters take a third row of padding alone, hence "ae+bf+cg+dh+".
INSTANTIATE_TEST_SUITE_P(
    Files, ExpectedPassword,
    testing::Values(PasswordCase{"NoFile", QByteArray(), "kelpimora"},
                    PasswordCase{"NoLoginSection", "[global]\r\nlanguage=1\r\n", "kelpimora"},
                    PasswordCase{"EmptyValue", "[login]\r\npassword=\r\n", "kelpimora"},
                    PasswordCase{"Stored", "[login]\r\npassword=aebfcgd+\r\n", "abcdefg"},
                    PasswordCase{"StoredWithLf", "[login]\npassword=ae+bf+cg+dh+\n", "abcdefgh"},
                    PasswordCase{"OnlyPadding", "[login]\r\npassword=++++\r\n", "kelpimora"},
                    PasswordCase{"ShorterThanOneRow", "[login]\r\npassword=ab\r\n", "kelpimora"}),
    [](const testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

TEST_F(ToolConfigFile, AStoredValueLongerThanTheUsualBufferIsReadWhole) {
    // The distinct ending makes a cut-off tail show up in the comparison, which 603 equal
    // characters would show only by their length.
    const QString longPassword = QString(600, QLatin1Char('x')) + QStringLiteral("end");
    std::string path = writeConfig("[login]\r\npassword=" + scramblePassword(longPassword).toUtf8() + "\r\n");
    EXPECT_EQ(readExpectedPassword(path), longPassword);
}

} // namespace
