// Closing after the running program's file was replaced (an upgrade, a reinstall, a rebuild) or
// another cache folder was chosen: the scans of this run are still asked about, kept on No, and
// only they go on Yes. A small program (helpers/closing_probe.cpp) scans and closes as the window
// does; the test copies it to a folder of its own under the application's name and acts between.
#include "CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUnsavedQuestion =
    "There are pictures that have not been saved.|Are you sure to close?";

QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// The lines the program printed up to its next "ready" (or its end), as key and value.
std::multimap<std::string, std::string> linesUntilReady(QProcess& program) {
    std::multimap<std::string, std::string> values;
    for (;;) {
        while (!program.canReadLine())
            if (!program.waitForReadyRead(30000)) return values;
        const std::string line = program.readLine().trimmed().toStdString();
        if (line == "ready") return values;
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
}

std::string only(const std::multimap<std::string, std::string>& values, const std::string& key) {
    EXPECT_EQ(values.count(key), 1u) << key;
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

std::string runningFile(qint64 pid) {
    char link[4096];
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), link, sizeof link);
    return length > 0 ? std::string(link, static_cast<size_t>(length)) : std::string();
}

struct ClosingCase {
    const char* name;
    bool replaceProgram;    // the program's file is replaced while it runs
    bool chooseOtherFolder; // the settings name another cache folder meanwhile
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingRunningProgram : public testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingRunningProgram, AsksAboutThisRunsScansKeepsThemOnNoAndRemovesOnlyThemOnYes) {
    const ClosingCase& c = GetParam();
    const QString folder = newFolder() + "program/";
    const QString program = folder + "VorlaScan2";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(CLOSING_PROBE, program));

    // What the user has already: an earlier run's scan in the cache folder, a file beside it, and
    // the program's settings.
    const QString own = env("HOME") + "/Documents/VorlaScan2/";
    const QString cache = own + "Cache/";
    const QString earlier = cache + "0123456789abcdef0123456789abcdef.jpg";
    const QString notes = own + "notes.txt";
    const QString settings = env("XDG_DATA_HOME") + "/VorlaScan2/Cfg/config.ini";
    QDir().mkpath(cache);
    QDir().mkpath(QFileInfo(settings).path());
    writeFileBytes(earlier, "an earlier run's page");
    writeFileBytes(notes, "the user's notes");
    std::string settingsBytes = "[save]\r\nautoSave=0\r\n";
    writeFileBytes(settings, settingsBytes);

    QProcess running;
    running.start(program, QStringList());
    ASSERT_TRUE(running.waitForStarted());
    const auto scanned = linesUntilReady(running);
    ASSERT_EQ(only(scanned, "cache"), cache.toStdString());
    std::map<std::string, std::string> pages;
    for (auto [it, end] = scanned.equal_range("page"); it != end; ++it)
        pages[it->second] = readFileBytes(QString::fromStdString(it->second));
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& [page, bytes] : pages) {
        EXPECT_EQ(page.rfind(cache.toStdString(), 0), 0u) << page;
        EXPECT_FALSE(bytes.empty()) << page;
    }

    if (c.replaceProgram) {
        ASSERT_TRUE(QFile::copy(CLOSING_PROBE, program + ".new"));
        ASSERT_EQ(::rename((program + ".new").toLocal8Bit().constData(), program.toLocal8Bit().constData()),
                  0);
        ASSERT_EQ(runningFile(running.processId()), program.toStdString() + " (deleted)");
    }
    if (c.chooseOtherFolder) {
        settingsBytes =
            "[save]\r\nautoSave=0\r\ncachePath=" + (newFolder() + "Cache/").toStdString() + "\r\n";
        writeFileBytes(settings, settingsBytes);
    }

    running.write("\n");
    const auto no = linesUntilReady(running);
    if (c.replaceProgram) {
        EXPECT_EQ(only(no, "after.cache"), cache.toStdString()) << "the cache folder stays";
    }
    EXPECT_EQ(only(no, "no.answer"), "Kept");
    EXPECT_EQ(only(no, "no.question"), kUnsavedQuestion);
    for (const auto& [page, bytes] : pages)
        EXPECT_EQ(readFileBytes(QString::fromStdString(page)), bytes) << "kept on No: " << page;

    running.write("\n");
    running.closeWriteChannel();
    const auto yes = linesUntilReady(running);
    if (running.state() != QProcess::NotRunning) running.waitForFinished();
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_EQ(only(yes, "yes.answer"), "Close");
    for (const auto& entry : pages)
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(entry.first))) << "this run's scan goes";
    EXPECT_EQ(readFileBytes(earlier), "an earlier run's page");
    EXPECT_EQ(readFileBytes(notes), "the user's notes");
    EXPECT_EQ(readFileBytes(settings), settingsBytes);
    EXPECT_EQ(filesUnder(own),
              (std::vector<std::string>{"Cache/0123456789abcdef0123456789abcdef.jpg", "notes.txt"}));
    EXPECT_EQ(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"0123456789abcdef0123456789abcdef.jpg"})
        << "no temporary file left behind";
    EXPECT_FALSE(QFileInfo::exists(env("HOME") + "/Documents/VorlaScan2 (deleted)"));
    EXPECT_FALSE(QFileInfo::exists(env("XDG_DATA_HOME") + "/VorlaScan2 (deleted)"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosingRunningProgram,
                         testing::Values(ClosingCase{"ProgramReplaced", true, false},
                                         ClosingCase{"OtherCacheFolderChosen", false, true}),
                         [](const testing::TestParamInfo<ClosingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
