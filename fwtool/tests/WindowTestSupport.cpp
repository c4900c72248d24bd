/*
 * Runs the maintenance window against a simulated scanner. start() writes the devices as a JSON
 * profile, points the environment at it, empties the driver's journal and only then builds the
 * window. Tests afterwards wait on the event loop, look widgets up by object name and count driver
 * calls in the journal.
 */
#include "WindowTestSupport.h"

#include "MainWindow.h"
#include "sane_testing.h"

#include <QLabel>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cstdlib>

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. Events are processed between tests, which lets timers and queued signals change
// the outcome.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void useScannerProfile(const QTemporaryDir& folder, const std::string& devicesJson, int firmwareWriteMs,
                       int correctionStepMs) {
    const QString path = folder.filePath(QStringLiteral("scanner.json"));
    QFile file(path);
    // On failure VLSANE_CONFIG keeps its former value.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // The state lies inside the temporary folder, so it is removed along with it and does not
    // carry over to another test.
    const std::string stateDir = folder.filePath(QStringLiteral("scanner-state")).toUtf8().toStdString();
    const std::string text = "{\"stateDir\": \"" + stateDir +
                             "\",\n\"timing\": {\"correctionStepMs\": " + std::to_string(correctionStepMs) +
                             ", \"firmwareWriteMs\": " + std::to_string(firmwareWriteMs) +
                             "},\n\"devices\": " + devicesJson + "}\n";
    file.write(text.c_str());
    file.close();
    setenv("VLSANE_CONFIG", path.toUtf8().constData(), 1);
}

// The text fields are quoted here, but unsupported, distortionResult and correctionTexts go in
// unquoted and must already be valid JSON, such as "[]".
std::string DeviceProfile::json() const {
    return "{\"name\": \"" + name + "\", \"model\": \"R500\", \"firmware\": \"" + firmware +
           "\", \"serial\": \"" + serial + "\", \"motorVersion\": \"" + motorVersion +
           "\", \"deviceIdRecord\": \"" + deviceIdRecord + "\", \"speedMode\": " + std::to_string(speedMode) +
           ", \"rollerCount\": " + std::to_string(rollerCount) +
           ", \"scanCount\": " + std::to_string(scanCount) + ", \"unsupported\": " + unsupported +
           ", \"distortion\": 1.5, \"distortionResult\": " + distortionResult +
           ", \"correctionTexts\": " + correctionTexts + "}";
}

// Destroys the window while the prompts and the temporary folder still exist.
void MaintenanceWindowTest::TearDown() {
    window.reset();
}

bool MaintenanceWindowTest::start(const std::vector<DeviceProfile>& devices, int firmwareWriteMs,
                                  int correctionStepMs) {
    std::string json = "[";
    for (size_t i = 0; i < devices.size(); ++i)
        json += (i ? ", " : "") + devices[i].json();
    json += "]";
    useScannerProfile(folder, json, firmwareWriteMs, correctionStepMs);
    vlsane_test_clear_journal();
    window = std::make_unique<MainWindow>();
    if (devices.empty()) return true;
    // This button becoming enabled is taken as the sign that a device is open.
    return waitUntil([this] { return isEnabled("btnClearRollCount"); });
}

QWidget* MaintenanceWindowTest::windowWidget() const {
    return window.get();
}

// The label must exist; isEnabled, by contrast, answers false for an unknown name.
QString MaintenanceWindowTest::labelText(const char* name) const {
    return child<QLabel>(name)->text();
}

bool MaintenanceWindowTest::isEnabled(const char* name) const {
    QWidget* widget = child<QWidget>(name);
    return widget && widget->isEnabled();
}

int MaintenanceWindowTest::journalCount(const std::string& text) {
    // The first call only asks for the length; the extra byte leaves room for the terminating
    // null.
    std::string journal(vlsane_test_journal(nullptr, 0) + 1, '\0');
    vlsane_test_journal(&journal[0], journal.size());
    int count = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = journal.find(text); at != std::string::npos; at = journal.find(text, at + 1))
        ++count;
    return count;
}
