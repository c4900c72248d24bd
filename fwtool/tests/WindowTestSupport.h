// Helpers of the window tests: recorded answers in place of message boxes and file choosers,
// bounded waits on the event loop, scanner profiles of the simulated driver.
#pragma once

#include "FakeUserPrompts.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

using FakePrompts = FakeUserPrompts;

// Runs the event loop until the condition holds or a few seconds have passed; answers the
// condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Writes a scanner configuration with the given "devices" array (JSON text) into the folder and
// points $VLSANE_CONFIG at it.
void useScannerProfile(const QTemporaryDir& folder, const std::string& devicesJson, int firmwareWriteMs = 5,
                       int correctionStepMs = 5);

// One device of a profile, with every field the tool reads.
struct DeviceProfile {
    std::string name = "VORLASCAN R500";
    std::string firmware = "R5393B0500";
    std::string serial = "R5A0000001";
    std::string motorVersion = "M1.02";
    std::string deviceIdRecord = "0x05000001";
    int speedMode = 2;
    int rollerCount = 1200;
    int scanCount = 5400;
    std::string unsupported = "[]";
    std::string distortionResult = "[10, 20, 0.25]";
    std::string correctionTexts = "[\"Preparing\", \"Scanning the calibration sheet\"]";

    std::string json() const;
};

class MainWindow;
class QLabel;

// The maintenance window on the simulated scanner with the given devices; the prompts are
// recorded.
class MaintenanceWindowTest : public testing::Test {
protected:
    void TearDown() override;

    // Starts the window; answers once the first device is open (when one is configured).
    bool start(const std::vector<DeviceProfile>& devices, int firmwareWriteMs = 5, int correctionStepMs = 5);

    template <class T>
    T* child(const char* name) const {
        return windowWidget()->findChild<T*>(QString::fromLatin1(name));
    }
    QString labelText(const char* name) const;
    bool isEnabled(const char* name) const;
    // How often the driver's journal holds the text (a call with its arguments).
    static int journalCount(const std::string& text);
    // How often the driver was asked to open a device.
    int openCalls() const { return journalCount("sane_vlsane_open("); }

    QWidget* windowWidget() const;

    FakePrompts prompts;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};
