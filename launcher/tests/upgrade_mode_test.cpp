#include "UpgradeMode.h"

#include "FakeUserPrompts.h"
#include "InstallerRun.h"
#include "LauncherTestFiles.h"
#include "MainWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <registry.h>

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vlupgrade::InstalledApplication;
using vlupgrade::LauncherOptions;
using vlupgrade::UpgradeServices;

// Counts top-level widgets that are on screen. Hidden ones are left out, since Qt lists every
// top-level widget that exists, shown or not.
int visibleWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) ++count;
    return count;
}

// The installed application: answers "running" from a script, then from runningAfterwards.
class FakeApplication : public InstalledApplication {
public:
    // The hook runs before the windows are counted and before an answer is taken, so a test can
    // act at the very moment of the question. With answers = {true, true} and runningAfterwards =
    // false the calls give true, true, false, false and so on.
    bool isRunning() override {
        ++questions;
        if (onQuestion) onQuestion();
        // A sum over all questions, so a total of 0 proves that no window was up at any of them.
        windowsSeenWhileAsked += visibleWindows();
        if (answers.empty()) return runningAfterwards;
        bool running = answers.front();
        answers.pop_front();
        return running;
    }
    void start() override { ++starts; }
    // Works like isRunning: scripted values are handed out first, one for each call, then
    // programFileAfterwards for every later call.
    std::string programFile() override {
        if (programFiles.empty()) return programFileAfterwards;
        std::string file = programFiles.front();
        programFiles.pop_front();
        return file;
    }

    // The registered program file, asked before the wait and again after the installation.
    std::deque<std::string> programFiles;
    // The default is a program that exists, so tests that do not care about the registered file
    // take the normal road of waiting and restarting.
    std::string programFileAfterwards = LAUNCHER_FAKE_APP;
    // Called at every question, also the one after the installation, so a hook that must act once
    // has to see to that itself.
    std::function<void()> onQuestion;
    std::deque<bool> answers;
    bool runningAfterwards = false;
    int questions = 0;
    int windowsSeenWhileAsked = 0;
    int starts = 0;
};

// An elevation command that no folder of the path holds.
constexpr const char* kMissingElevation = "vl-no-such-elevation";

// Gives every test a temporary folder of its own and a package path in it. The package is only a
// name at first: a test that wants one writes the script there, and a test that wants it missing
// leaves it out.
class UpgradeModeTest : public PrivateFoldersTest {
protected:
    void SetUp() override {
        folder = newLauncherTempFolder();
        package = folder + "/Vorla Scanner 3.2.1.exe";
    }

    // The default pause does nothing, so the wait for the application goes straight from one
    // question to the next and costs the tests no time.
    void runUpgrade(
        const std::string& language, InstalledApplication& application, std::function<void()> pause = [] {}) {
        LauncherOptions options{"upgrade", "Scanner", "Vorla", "", package, language};
        vlupgrade::runUpgrade(argc, argv, options, UpgradeServices{application, std::move(pause)});
    }

    // Qt keeps references to argc and argv for as long as the application object lives, so they
    // are members rather than temporaries. argv ends with a null pointer, as in a real main.
    int argc = 1;
    // This name opens the launcher's messages on standard error, and the NoApplication tests look
    // for "VLUpgradeApp:" there. It is a writable array because argv holds char*, not const char*.
    char programName[16] = "VLUpgradeApp";
    char* argv[2] = {programName, nullptr};
    std::string folder;
    std::string package;
    // Collects the message boxes in shown, in place of a user who would have to answer them.
    FakeUserPrompts prompts;
};

enum class Elevation { Grants, Declines, Missing };

// One row of the outcome table: the first fields set the scene, the expected ones tell what the
// single box must show and how often the application is started.
struct OutcomeCase {
    const char* name;
    const char* packageBody; // null: no package file
    Elevation elevation;
    const char* language;
    bool runningAfterInstallation;
    QMessageBox::Icon expectedIcon;
    const char* expectedTitle;
    // "{package}" in the text is replaced by the package's path, which is known only once the test
    // has its temporary folder.
    const char* expectedText;
    int expectedStarts;
};

// Found by GoogleTest through the argument's namespace; a failing case is then printed by its name
// instead of as the bytes of the structure.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeOutcome : public UpgradeModeTest, public ::testing::WithParamInterface<OutcomeCase> {};

// The application has ended at the first question. The next answer comes from runningAfterwards,
// so the row decides whether it seems to be running again once the installation is over.
TEST_P(UpgradeOutcome, IsReportedAndTheApplicationRestartsOnlyAfterSuccess) {
    const OutcomeCase& c = GetParam();
    FakeElevation elevation(folder, c.elevation == Elevation::Declines);
    // Follows the FakeElevation so that this name is the one in force when the launcher runs; the
    // final 1 lets setenv replace a value that is already there.
    if (c.elevation == Elevation::Missing) setenv(vlupgrade::kElevationVariable, kMissingElevation, 1);
    if (c.packageBody) writeScript(package, c.packageBody);
    FakeApplication application;
    application.answers = {false}; // ended before the installation
    application.runningAfterwards = c.runningAfterInstallation;

    runUpgrade(c.language, application);

    // Has to be fatal: the checks below read shown[0], which does not exist when no box came up.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, c.expectedIcon);
    EXPECT_EQ(prompts.shown[0].title, QString::fromUtf8(c.expectedTitle));
    QString expectedText = QString::fromUtf8(c.expectedText);
    expectedText.replace(QStringLiteral("{package}"), QString::fromStdString(package));
    EXPECT_EQ(prompts.shown[0].text, expectedText);
    EXPECT_EQ(application.starts, c.expectedStarts);
    // A declined request is checked too, since the command was called and received its arguments
    // before it refused. Without a package or without the command there is no call to look at.
    if (c.packageBody && c.elevation != Elevation::Missing) {
        EXPECT_EQ(elevation.recordedArguments(), (std::vector<std::string>{package, "--verysilent"}));
    }
}

// The package body "exit 0" appears in failing rows as well: there the elevation is declined or
// missing, so the script's own exit code must not decide the outcome. For "exit 3" the box is
// critical, its text carries the 3, and nothing is started. A success with the application already
// running again also expects 0 starts, so that no second instance appears.
const OutcomeCase kOutcomeCases[] = {
    {"SuccessInChineseRestarts", "exit 0", Elevation::Grants, "chinese", false, QMessageBox::Information,
     "提示", "安装成功！", 1},
    {"SuccessInEnglishRestarts", "exit 0", Elevation::Grants, "english", false, QMessageBox::Information,
     "tip", "install succeed!", 1},
    {"SuccessWhileTheApplicationRunsAgainDoesNotStartIt", "exit 0", Elevation::Grants, "english", true,
     QMessageBox::Information, "tip", "install succeed!", 0},
    {"FailureShowsTheExitCode", "exit 3", Elevation::Grants, "chinese", false, QMessageBox::Critical, "错误",
     "安装失败！\n安装程序运行失败，退出代码为 3。", 0},
    {"FailureInEnglish", "exit 1", Elevation::Grants, "english", false, QMessageBox::Critical, "error",
     "install failed!\nThe installer failed with exit code 1.", 0},
    {"MissingPackageNamesTheFileLookedFor", nullptr, Elevation::Grants, "english", false,
     QMessageBox::Critical, "error", "install failed!\nThe installation package {package} was not found.", 0},
    {"MissingPackageInChinese", nullptr, Elevation::Grants, "chinese", false, QMessageBox::Critical, "错误",
     "安装失败！\n找不到安装包 {package}。", 0},
    {"DeclinedElevationSaysSo", "exit 0", Elevation::Declines, "english", false, QMessageBox::Critical,
     "error", "install failed!\nAdministrator rights were not granted, so the installation did not start.",
     0},
    {"MissingElevationCommandSaysSo", "exit 0", Elevation::Missing, "english", false, QMessageBox::Critical,
     "error", "install failed!\nCannot ask for administrator rights: vl-no-such-elevation is not installed.",
     0},
    {"MissingElevationCommandSaysSoInChinese", "exit 0", Elevation::Missing, "chinese", false,
     QMessageBox::Critical, "错误", "安装失败！\n无法获取管理员权限：未安装 vl-no-such-elevation。", 0},
};

// The row's name becomes the last part of the test's name, so it has to be unique in the table and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Launcher, UpgradeOutcome, ::testing::ValuesIn(kOutcomeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an application to wait for or start again the launcher still installs, and says why it
// neither waited nor started anything: on standard error at once, in the outcome box afterwards.
struct NoApplicationCase {
    const char* name;
    // Handed out in this order by FakeApplication::programFile. An empty string means that nothing
    // is registered; {"", file} is an application that the installation itself registers.
    std::vector<std::string> programFiles; // before the wait, after the installation ("{missing}")
    const char* language;
    const char* expectedText;   // the box; "{missing}" stands for a registered file that is not there
    const char* expectedStderr; // a part of standard error, empty: the launcher writes nothing
    int expectedStarts;
};

void PrintTo(const NoApplicationCase& c, std::ostream* os) {
    *os << c.name;
}

class NoApplication : public UpgradeModeTest, public ::testing::WithParamInterface<NoApplicationCase> {};

// The installation succeeds in every row, so the box is always the information box; the rows
// differ in its text, in standard error and in the number of starts.
TEST_P(NoApplication, IsToldAndNothingIsStarted) {
    const NoApplicationCase& c = GetParam();
    FakeElevation elevation(folder);
    writeScript(package, "exit 0");
    // The folder "gone" is not created, so this path names no file.
    const std::string missing = folder + "/gone/VorlaScan2";
    FakeApplication application;
    // The loop takes a copy of each entry, and "{missing}" is replaced only when it is the whole
    // entry.
    for (std::string file : c.programFiles)
        application.programFiles.push_back(file == "{missing}" ? missing : file);
    application.runningAfterwards = false;

    // Capturing starts just before the run and ends right after it, before the first fatal check
    // could leave the test with standard error still redirected.
    testing::internal::CaptureStderr();
    runUpgrade(c.language, application);
    const std::string errors = testing::internal::GetCapturedStderr();

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Information);
    QString expectedText = QString::fromUtf8(c.expectedText);
    expectedText.replace(QStringLiteral("{missing}"), QString::fromStdString(missing));
    EXPECT_EQ(prompts.shown[0].text, expectedText);
    std::string expectedStderr = c.expectedStderr;
    // 9 is the length of "{missing}". Only the first occurrence is replaced, which is enough
    // because no row's expected message holds it twice.
    if (const size_t at = expectedStderr.find("{missing}"); at != std::string::npos)
        expectedStderr.replace(at, 9, missing);
    // With nothing expected only the launcher's own prefix is ruled out, so that lines which Qt or
    // the platform write to standard error do not fail the test.
    if (expectedStderr.empty()) {
        EXPECT_EQ(errors.find("VLUpgradeApp:"), std::string::npos) << errors;
    } else {
        EXPECT_NE(errors.find(expectedStderr), std::string::npos) << errors;
    }
    EXPECT_EQ(application.starts, c.expectedStarts);
}

// Some expected messages are fragments: the first stops at "in " because the path of the registry
// file follows it. The rows in Chinese still expect English on standard error, since only the box
// is translated. The last two rows expect one start because the file exists by the time the
// installation is over; they differ in whether it was there before the wait.
const NoApplicationCase kNoApplicationCases[] = {
    {"NoneRegistered",
     {"", ""},
     "english",
     "install succeed!\nNo installed application is registered, so none was started again.",
     "VLUpgradeApp: no application is registered for -appName=Scanner -oemName=Vorla (the value "
     "\"Application\" in ",
     0},
    {"NoneRegisteredInChinese",
     {"", ""},
     "chinese",
     "安装成功！\n未登记已安装的应用程序，因此没有重新启动任何程序。",
     "so it is not started again.",
     0},
    {"RegisteredFileMissing",
     {"{missing}", "{missing}"},
     "english",
     "install succeed!\nThe application {missing} was not found, so it was not started again.",
     "VLUpgradeApp: the registered application {missing} does not exist or cannot be run, so the "
     "installation does not wait for it.",
     0},
    {"RegisteredFileMissingInChinese",
     {"{missing}", "{missing}"},
     "chinese",
     "安装成功！\n找不到应用程序 {missing}，因此未重新启动。",
     "so it is not started again.",
     0},
    // A first installation registers the application: it is started, and nothing is said afterwards.
    {"RegisteredByTheInstallation",
     {"", LAUNCHER_FAKE_APP},
     "english",
     "install succeed!",
     "so the installation does not wait for it.",
     1},
    {"Found", {LAUNCHER_FAKE_APP, LAUNCHER_FAKE_APP}, "english", "install succeed!", "", 1},
};

INSTANTIATE_TEST_SUITE_P(Launcher, NoApplication, ::testing::ValuesIn(kNoApplicationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Three "running" answers must give exactly three pauses; the fourth question gets
// runningAfterwards, false, and ends the wait. The marker file tells whether the package has run.
TEST_F(UpgradeModeTest, WaitsWithoutAWindowUntilTheApplicationHasEnded) {
    FakeElevation elevation(folder);
    std::string ranMarker = folder + "/ran";
    writeScript(package, "touch '" + ranMarker + "'");
    FakeApplication application;
    application.answers = {true, true, true};
    int pauses = 0;
    bool installedWhileWaiting = false;

    runUpgrade("english", application, [&] {
        ++pauses;
        // Keeps a true once it is seen, so a marker found during any pause fails the test, not
        // just one found in the last.
        installedWhileWaiting = installedWhileWaiting || pathExists(ranMarker);
    });

    EXPECT_EQ(pauses, 3);
    EXPECT_FALSE(installedWhileWaiting);
    EXPECT_EQ(application.windowsSeenWhileAsked, 0);
    EXPECT_TRUE(pathExists(ranMarker));
    EXPECT_EQ(application.starts, 1);
}

// The whole road with the application that VLVersion finds through the registry.
TEST_F(UpgradeModeTest, AfterSuccessTheInstalledApplicationIsStartedAgain) {
    FakeElevation elevation(folder);
    writeScript(package, "exit 0");
    // The registry value has to be written before the upgrade runs, because
    // VersionLibraryApplication looks the program file up there.
    ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey("SOFTWARE\\VorlaScan"), "Application",
                                          LAUNCHER_FAKE_APP));
    std::string pidFile = folder + "/app.pid";
    // Set in this process so that the started application inherits it; the file it leaves there
    // shows that it runs and holds its process id.
    setenv("VLVERSION_FAKE_APP_PIDFILE", pidFile.c_str(), 1);
    vlupgrade::VersionLibraryApplication application("Scanner", "Vorla");

    runUpgrade("english", application);

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Information);
    // The application is a process of its own and may write its file after runUpgrade has
    // returned. The test looks every 10 ms and gives up after 20 s, so a slow machine does not
    // fail it and a missing start does not hang it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pathExists(pidFile) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(pathExists(pidFile)) << "the application was not started again";
    std::vector<std::string> pid = readLines(pidFile);
    ASSERT_FALSE(pid.empty());
    // Ends the application that was started, which would otherwise outlive the test.
    kill(std::stoi(pid[0]), SIGTERM);
}

// The same road with nothing registered: the registry file the launcher read is named.
TEST_F(UpgradeModeTest, WithoutARegisteredApplicationTheRegistryFileReadIsNamed) {
    FakeElevation elevation(folder);
    writeScript(package, "exit 0");
    // No value is written to the registry first, so the lookup for these names finds no program
    // file.
    vlupgrade::VersionLibraryApplication application("Scanner", "Vorla");

    testing::internal::CaptureStderr();
    runUpgrade("english", application);
    const std::string errors = testing::internal::GetCapturedStderr();

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral(
                  "install succeed!\nNo installed application is registered, so none was started again."));
    // The path is taken from the registry library at run time, because the private folders of the
    // test decide where the file lies.
    EXPECT_NE(errors.find("(the value \"Application\" in " + vl::registry::filePath() + ")"),
              std::string::npos)
        << errors;
}

// The waiting window's close button closes it; the installer runs on and its outcome is reported
// as if the window had stayed.
TEST_F(UpgradeModeTest, ClosingTheWaitingWindowStillReportsTheInstallersOutcome) {
    FakeElevation elevation(folder);
    const std::string gate = folder + "/gate";
    // Opening a named pipe for reading blocks until somebody opens it for writing, so the package
    // stays at its read until the test lets it go on. The pipe must exist before the script runs.
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    writeScript(package, "read line < '" + gate + "'\nexit 0");

    bool closedWhileInstalling = false;
    // Opening the gate can block as well, and runUpgrade holds the main thread, so the writing is
    // done by a thread of its own. Being joinable also marks that the window was closed already.
    std::thread opener;
    std::unique_ptr<QTimer> closer;
    // Closes the waiting window once it is up, then lets the package end.
    auto closeWindowThenOpenGate = [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* waiting = qobject_cast<MainWindow*>(window);
            // Skips other windows and a waiting window that is not shown yet; the timer then tries
            // again 10 ms later. Once the thread has been started nothing more is done.
            if (!waiting || !waiting->isVisible() || opener.joinable()) continue;
            closer->stop();
            // The order counts: the installer is seen to be still running before the window is
            // closed, then close() must be accepted and the window gone. The gate is opened only
            // afterwards, so the package cannot have ended by itself.
            closedWhileInstalling = !waiting->installerEnded() && waiting->close() && !waiting->isVisible();
            opener = std::thread([gate] {
                int writer = open(gate.c_str(), O_WRONLY); // waits for the package to open the gate
                if (writer < 0) return;
                // The newline completes the script's read, which then goes on to "exit 0".
                EXPECT_EQ(write(writer, "go\n", 3), 3);
                close(writer);
            });
        }
    };
    // The timer needs the application object: started at the first question whether the
    // application runs, which comes once the object exists.
    FakeApplication application;
    application.onQuestion = [&] {
        // The question comes again after the installation; the timer made at the first one is
        // kept.
        if (closer) return;
        closer = std::make_unique<QTimer>();
        QObject::connect(closer.get(), &QTimer::timeout, closeWindowThenOpenGate);
        closer->start(10);
    };

    runUpgrade("english", application);
    // The timer's slot refers to local variables of this test, so it is removed before they are
    // looked at.
    closer.reset();
    // Destroying a thread that is still joinable ends the whole program, so it is joined before a
    // fatal check can leave the test. It is not joinable when the window was never found.
    if (opener.joinable()) opener.join();

    EXPECT_TRUE(closedWhileInstalling);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("install succeed!"));
    EXPECT_EQ(application.starts, 1);
}

} // namespace
