// The maintenance window: the connected devices, the open device's information, flat-field and
// distortion correction, firmware upgrade. Talks to the scanners only through the driver's six
// backend functions; the driver's events arrive on its thread and reach the window as queued
// signals.
#pragma once

#include "FirmwareRules.h"
#include "VLVersion.h"
#include "sane_backend.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class MainWindow;
}

class QTextBrowser;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    // Closes the open device and stops the driver.
    ~MainWindow() override;

    // A line into a log view: normal lines in the current colour; error lines in red followed by
    // an empty line.
    static void appendLog(QTextBrowser* view, const QString& text, bool normal);

signals:
    void sane_dev_arrive(const QString& name, bool opened);
    void sane_dev_remove(const QString& name);
    void correctInfo(const QString& text);
    void scan_finish(void* text);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_btnExit_clicked();
    void on_comboDevList_currentIndexChanged(int index);
    void on_btnClearRollCount_clicked();

    // Flat-field and distortion correction.
    void on_pushButton_correct_clicked();
    void on_correctInfo(const QString& text);
    void on_pushButton_countDistortion_clicked();
    void on_pushButton_getDistortion_clicked();
    void on_pushButton_setDistortion_clicked();
    void on_pushButton_exportTestPaper_clicked();

    // Firmware upgrade.
    void on_btnGetVersionList_clicked();
    void on_comboVersionList_currentIndexChanged(int index);
    void on_btnDownloadUpgrade_clicked();
    void on_btnOpenFilePath_clicked();
    void on_editFilePath_textChanged(const QString& text);
    void on_btnUpgrade_clicked();

private:
    // Connected by hand (not slots, so the form's connection by name does not look for them).
    void on_sane_dev_arrive(const QString& name, bool opened);
    void on_sane_dev_remove(const QString& name);
    void on_scan_finish(void* text);
    // The user chose an entry of the device list, also the one already current.
    void deviceChosen(int index);

    static int saneEventCallback(intptr_t reserved1, int event, void* data, intptr_t reserved2, void* param);

    void setCorrectionControlsEnabled(bool enabled);
    // Everything that needs an open device: the upgrade, roller-counter and correction controls.
    void disableDeviceActions();
    void closeDevice();
    void readDeviceInformation();
    QString readDeviceText(unsigned code);
    QString speedModeText();
    void applyScanSettings();
    bool exportTestPaper(const QString& path, bool replace);
    // Downloads the chosen version and writes it; the write's outcome text, empty when nothing was
    // written.
    QString downloadAndWriteFirmware();
    // Writes the firmware file into the open device; the outcome text names that device.
    QString writeFirmware(const std::string& localPath);

    // Device events that arrive while a firmware download or write runs wait until it has ended:
    // the write's handle must stay open, and its result belongs to the device it was started on.
    class DeviceChangeHold;
    struct HeldDeviceEvent {
        QString name;
        bool arrived;
        bool opened;
    };
    void applyHeldDeviceEvents();

    std::unique_ptr<Ui::MainWindow> ui;
    VersionMgr versionMgr = nullptr;
    std::vector<FirmwareEntry> firmwareEntries;
    QString deviceName;
    vlsane_handle deviceHandle = nullptr;
    QString firmwareNumber;
    QString serialNumber;
    bool correcting = false;
    bool counting = false;
    // Set while the index change that a choice of the device list brings is handled, so that the
    // choice that follows it does not open the device a second time.
    bool openedForThisChoice = false;
    bool holdingDeviceEvents = false;
    std::vector<HeldDeviceEvent> heldDeviceEvents;
};
