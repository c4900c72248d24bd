// The firmware page of the maintenance window: online list, download and write, local file.
#include "MainWindow.h"
#include "DocumentsFolder.h"

#include "BusyRequestDialog.h"
#include "Dialog_updateProgress.h"
#include "Dialog_upgradeFirmware.h"
#include "FirmwareRules.h"
#include "TextBuffer.h"
#include "UserPrompts.h"
#include "VLBase.h"
#include "ui_MainWindow.h"

#include <QFileInfo>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The local code page is UTF-8 on this platform.
std::string utf8ToLocal(const std::string& utf8) {
    return utf8;
}

// A private folder for one download: the firmware file written to the scanner must not be one
// that another user of the temporary folder placed or linked there.
std::string makePrivateDownloadFolder() {
    const std::string tmp = readGrowingBuffer([](char* buffer, unsigned int length) {
        return VLBase_GetTmpPath(buffer, length) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    });
    if (tmp.empty()) return {};
    VLBase_CreateDir(tmp.c_str());
    std::string pattern = tmp + "VLFWUpgradeApp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return {};
    return std::string(name.data());
}

QString fileStem(const QString& path) {
    const std::string bytes = path.toUtf8().toStdString();
    std::vector<char> name(bytes.size() + 1, '\0');
    if (VLBase_GetFileName(bytes.c_str(), name.data(), static_cast<unsigned>(name.size())) != VL_OK)
        std::copy(bytes.begin(), bytes.end(), name.begin());
    std::vector<char> prefix(name.size(), '\0');
    if (VLBase_GetFilePrefix(name.data(), prefix.data(), static_cast<unsigned>(prefix.size())) != VL_OK)
        return QString::fromUtf8(name.data());
    return QString::fromUtf8(prefix.data());
}

} // namespace

// Holds the device events for its lifetime, then applies them in the order they came.
class MainWindow::DeviceChangeHold {
public:
    explicit DeviceChangeHold(MainWindow& window) : window_(window) { window_.holdingDeviceEvents = true; }
    ~DeviceChangeHold() { window_.applyHeldDeviceEvents(); }
    DeviceChangeHold(const DeviceChangeHold&) = delete;
    DeviceChangeHold& operator=(const DeviceChangeHold&) = delete;

private:
    MainWindow& window_;
};

void MainWindow::on_btnGetVersionList_clicked() {
    // The list and what is said about it are for the device open now: one opened meanwhile is
    // shown afterwards.
    DeviceChangeHold hold(*this);
    firmwareEntries.clear();
    ui->comboVersionList->clear();

    const QByteArray devType = firmwareToDevType(firmwareNumber).toUtf8();
    VersionMgr manager = versionMgr;
    VersionEntry* list = nullptr;
    int count = 0;
    // Asked on a worker, which has ended (and written both) once the box returns.
    const BusyRequestOutcome asked = runBusyRequest(
        this, tr("Getting the firmware versions..."),
        [manager, devType, &list, &count] {
            return VLVersion_GetDriverVersionList(manager, devType.constData(), &list, &count);
        },
        [manager] { VLVersion_CancelRequests(manager); });
    std::vector<FirmwareEntry> serverEntries;
    for (int i = 0; list && i < count; ++i)
        serverEntries.push_back({list[i].version ? list[i].version : "", list[i].url ? list[i].url : "",
                                 list[i].md5 ? list[i].md5 : ""});
    if (list) VLVersion_ReleaseVersionList(list, count);

    firmwareEntries = newerFirmwareEntries(firmwareNumber, serverEntries);
    for (const FirmwareEntry& entry : firmwareEntries)
        ui->comboVersionList->addItem(QString::fromUtf8(entry.version.c_str()));
    if (asked.cancelled) return;
    if (asked.result == VL_SERVER_UNREACHABLE)
        userPrompts().inform(this, QMessageBox::Warning, tr("tips"), BusyRequestDialog::unreachableText());
    else if (firmwareEntries.empty())
        userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("no version available"));
}

void MainWindow::on_comboVersionList_currentIndexChanged(int index) {
    ui->btnDownloadUpgrade->setEnabled(index != -1);
}

// The device changes that came meanwhile are applied before the outcome is shown, so that it stays
// in view whichever device is open afterwards.
void MainWindow::on_btnDownloadUpgrade_clicked() {
    QString outcome;
    {
        DeviceChangeHold hold(*this);
        outcome = downloadAndWriteFirmware();
    }
    if (!outcome.isEmpty()) ui->labelDevInfo->setText(outcome);
}

QString MainWindow::downloadAndWriteFirmware() {
    const int index = ui->comboVersionList->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= firmwareEntries.size()) return {};
    const FirmwareEntry entry = firmwareEntries[static_cast<size_t>(index)];
    if (!(firmwareNumber < QString::fromUtf8(entry.version.c_str()))) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                             tr("the selected firmware is not newer than the current version"));
        return {};
    }
    const std::string folder = makePrivateDownloadFolder();
    if (folder.empty()) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("download firmware fail"));
        return {};
    }
    const std::string path = firmwareDownloadPath(folder, entry.url);
    const QString qpath = QString::fromUtf8(path.c_str());
    const QString expectedMd5 = QString::fromUtf8(entry.md5.c_str());

    bool write = QFileInfo::exists(qpath) && fileMd5Hex(qpath) == expectedMd5;
    if (!write) {
        VersionMgr manager = versionMgr;
        Dialog_updateProgress download(
            [manager](const char* url, const char* target, VLHttpDownloadFunc progress, void* param) {
                return VLVersion_HttpDownload(manager, url, target, progress, param);
            },
            QString::fromUtf8(entry.url.c_str()), qpath, this);
        if (download.exec() == QDialog::Accepted) {
            write = QFileInfo::exists(qpath) && fileMd5Hex(qpath) == expectedMd5;
            if (!write)
                userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                                     tr("download firmware fail"));
        }
    }
    QString outcome;
    if (write) outcome = writeFirmware(utf8ToLocal(path));
    VLBase_DeleteFile(path.c_str());
    VLBase_DeleteDir(folder.c_str());
    return outcome;
}

QString MainWindow::writeFirmware(const std::string& localPath) {
    const QString writtenDevice = deviceName;
    int result = 1;
    {
        Dialog_upgradeFirmware dialog(deviceHandle, localPath, this);
        dialog.exec();
        result = dialog.getResult();
    } // waits for the write to end
    //: %1 is the device name
    return result == 0 ? tr("device: %1 upgrade firmware success").arg(writtenDevice)
                       : tr("device: %1 upgrade firmware failed, io error").arg(writtenDevice);
}

void MainWindow::on_btnOpenFilePath_clicked() {
    const QString kind = QStringLiteral("firmware");
    const QString path =
        userPrompts().openFileName(this, tr("Open File"), chooserFolder(kind), tr("ZIP Files(*.zip *.zip)"));
    if (path.isEmpty()) return;
    rememberChooserFolder(kind, QFileInfo(path).absolutePath());
    switch (checkLocalFirmwareFile(firmwareNumber, fileStem(path))) {
    case LocalFirmwareCheck::Mismatch:
        if (userPrompts().askYesNo(this, QMessageBox::Question, tr("tips"),
                                   tr("firmware file mismatch, continue?"), YesEffect::Keeps))
            ui->editFilePath->setText(path);
        return;
    case LocalFirmwareCheck::NotNewer:
        userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                             tr("the selected firmware is not newer than the current version"));
        return;
    case LocalFirmwareCheck::Accept:
        ui->editFilePath->setText(path);
        return;
    }
}

void MainWindow::on_editFilePath_textChanged(const QString& text) {
    ui->btnUpgrade->setEnabled(!text.isEmpty());
}

// The write replaces the scanner's firmware, so the user confirms first (No is the default). Device
// changes wait from the question on, so that the firmware goes into the device the question names.
void MainWindow::on_btnUpgrade_clicked() {
    const QString file = ui->editFilePath->text();
    const std::string path = utf8ToLocal(file.toUtf8().toStdString());
    if (path.empty()) return;
    QString outcome;
    {
        DeviceChangeHold hold(*this);
        //: %1 is the firmware file's name, %2 the device name
        if (!userPrompts().askYesNo(
                this, QMessageBox::Question, tr("tips"),
                tr("Write the firmware file %1 into %2? Do not unplug the device until the write has ended.")
                    .arg(QFileInfo(file).fileName(), deviceName),
                YesEffect::Destroys))
            return;
        outcome = writeFirmware(path);
    }
    ui->labelDevInfo->setText(outcome);
}
