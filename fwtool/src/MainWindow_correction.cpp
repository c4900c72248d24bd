// The flat-field and distortion correction pages of the maintenance window.
#include "MainWindow.h"
#include "DocumentsFolder.h"

#include "DeviceReadings.h"
#include "SaveFileChoice.h"
#include "UserPrompts.h"
#include "ui_MainWindow.h"

#include <atomic_file.h>

#include <QFileInfo>
#include <QDir>
#include <QFile>

#include <cstring>
#include <optional>

namespace {
// Bytes set aside for the result record, of which on_scan_finish reads the first three doubles.
constexpr size_t kDistortionRecordSize = 60;
const char kTestPaperResource[] = ":images/image_rsc/distortion/testPaper.jpg";
} // namespace

// Sends the colour mode and resolution shown on the page. The distortion handlers call it before
// their own request, so the driver works with the settings the user sees. Index 0 is colour, any
// other index gray.
void MainWindow::applyScanSettings() {
    const char* colorText = ui->comboBox_colorMode->currentIndex() == 0 ? VLSANE_TEXT_COLOR_MODE_COLOR
                                                                        : VLSANE_TEXT_COLOR_MODE_GRAY;
    // The length is that of the text without its terminator; the cast is needed because the call
    // takes a non-const buffer.
    unsigned length = static_cast<unsigned>(std::strlen(colorText));
    sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_SET_COLOR_MODE, const_cast<char*>(colorText),
                           &length);
    // toInt gives 0 for text that is not a whole number.
    int32_t dpi = ui->comboBox_dpi->currentText().toInt();
    length = sizeof dpi;
    sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_SET_RESOLUTION, &dpi, &length);
}

void MainWindow::on_pushButton_correct_clicked() {
    if (!userPrompts().askYesNo(
            this, QMessageBox::Information, tr("Prompt"),
            tr("Please confirm that the device has correctly placed the calibration paper!"),
            YesEffect::Keeps))
        return;
    ui->textBrowser_flatcorrect->clear();
    // The flag goes up before the driver is asked, so closeEvent refuses to close from here on.
    // After a good start it stays up until on_scan_finish or closeDevice lowers it; a refused
    // start lowers it below, as no end event would.
    correcting = true;
    ui->pushButton_correct->setEnabled(false);
    ui->checkBox_colorCorrect->setEnabled(false);

    int32_t colorCorrection = ui->checkBox_colorCorrect->isChecked() ? 1 : 0;
    unsigned length = sizeof colorCorrection;
    int status =
        sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_START_FLAT_CORRECTION, &colorCorrection, &length);
    if (status == VLSANE_STATUS_GOOD) {
        ui->label_correct->setText(tr("correcting..."));
        return;
    }
    correcting = false;
    if (status == VLSANE_STATUS_UNSUPPORTED) {
        userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), tr("do not support"));
        ui->label_correct->setText(tr("do not support"));
        return;
    }
    userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), tr("Correct failed"));
}

void MainWindow::on_correctInfo(const QString& text) {
    appendLog(ui->textBrowser_flatcorrect, text, true);
}

void MainWindow::on_pushButton_countDistortion_clicked() {
    counting = true;
    //: %1 is the colour mode, %2 the resolution
    appendLog(ui->textBrowser_disCorrect,
              tr("Color mode: %1, Dpi: %2")
                  .arg(ui->comboBox_colorMode->currentText(), ui->comboBox_dpi->currentText()),
              true);
    ui->lineEdit_countDistortion->clear();
    applyScanSettings();
    // Mode, resolution and a distortion of 1.0 are sent before the scan starts, so that the
    // measurement does not build on a value set earlier with on_pushButton_setDistortion_clicked.
    float distortion = 1.0f;
    unsigned length = sizeof distortion;
    sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_SET_DISTORTION, &distortion, &length);
    int32_t start = 1;
    length = sizeof start;
    const int status = sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_START_TEST_SCAN, &start, &length);
    // The scan now runs on its own; its end reaches on_scan_finish, which fetches the result and
    // lowers counting.
    if (status == VLSANE_STATUS_GOOD) return;
    // A scan that did not start never reports its end: the count is over now, or the window could
    // never be closed.
    counting = false;
    const QString reason =
        status == VLSANE_STATUS_UNSUPPORTED ? tr("do not support") : tr("Count distortion failed");
    appendLog(ui->textBrowser_disCorrect, reason, false);
    userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), reason);
}

// Handles the end of both operations, told apart by the driver's text: a finished test scan has
// its result fetched, a finished flat correction marks the label, and other text is shown as a
// message. Each way out lowers counting, or closeEvent would go on refusing.
void MainWindow::on_scan_finish(void* data) {
    const char* text = static_cast<const char*>(data);
    if (std::strcmp(text, VLSANE_TEXT_TEST_SCAN_DONE) == 0) {
        unsigned char record[kDistortionRecordSize] = {};
        unsigned length = 4;
        // This handler runs queued, so the device may have been closed since the event;
        // VLSANE_STATUS_IO_ERROR then stands for the missing result.
        int status = deviceHandle ? sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_GET_DISTORTION_RESULT,
                                                           record, &length)
                                  : VLSANE_STATUS_IO_ERROR;
        double values[3];
        // The bytes are copied because the record has no guaranteed alignment for doubles. All
        // three values go to the acceptance check, and the third is the one shown.
        std::memcpy(values, record, sizeof values);
        if (!distortionResultAccepted(status, values[0], values[1], values[2])) {
            appendLog(ui->textBrowser_disCorrect, tr("Count distortion failed"), false);
            userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), tr("Count distortion failed"));
            counting = false;
            return;
        }
        const QString value = distortionText(values[2]);
        //: %1 is the measured distortion
        appendLog(ui->textBrowser_disCorrect, tr("Count distortion succeed: %1").arg(value), true);
        ui->lineEdit_countDistortion->setText(value);
    } else if (std::strcmp(text, VLSANE_TEXT_FLAT_CORRECTION_DONE) == 0) {
        ui->label_correct->setText(tr("Have already corrected"));
    } else {
        // The driver's own message, in the window's language where it is one the driver has.
        const QString message = std::strcmp(text, VLSANE_TEXT_DEVICE_LEFT) == 0
                                    ? tr("The device was disconnected; the operation did not finish")
                                    : QString::fromUtf8(text);
        userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), message);
        // The label belongs to flat correction, so a message from a test scan leaves it alone.
        // correcting must still be set here, which is why the flags are lowered after this block.
        if (correcting) ui->label_correct->setText(message);
    }
    correcting = false;
    counting = false;
    // Undoes the disabling in on_pushButton_correct_clicked.
    ui->pushButton_correct->setEnabled(true);
    ui->checkBox_colorCorrect->setEnabled(true);
}

void MainWindow::on_pushButton_getDistortion_clicked() {
    // Cleared first, so a failed read does not leave an old value that looks like the device's.
    ui->lineEdit_getDistortion->clear();
    applyScanSettings();
    float distortion = 1.0f;
    unsigned length = sizeof distortion;
    int status = sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_GET_DISTORTION, &distortion, &length);
    if (status == VLSANE_STATUS_GOOD) {
        const QString value = distortionText(distortion);
        //: %1 is the distortion value
        appendLog(ui->textBrowser_disCorrect, tr("Get distortion succeed: %1").arg(value), true);
        ui->lineEdit_getDistortion->setText(value);
        return;
    }
    if (status == VLSANE_STATUS_UNSUPPORTED) {
        appendLog(ui->textBrowser_disCorrect, tr("do not support"), false);
        userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), tr("do not support"));
        return;
    }
    appendLog(ui->textBrowser_disCorrect, tr("Get distortion failed"), false);
    userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), tr("Get failed"));
}

// A value the driver would refuse is refused here, with the range it must lie in, before anything
// is sent.
void MainWindow::on_pushButton_setDistortion_clicked() {
    if (ui->lineEdit_getDistortion->text().isEmpty()) return;
    // The validator limits the characters but lets through text such as a lone point, so the
    // number is parsed and checked against the range here.
    const std::optional<float> value = distortionFromText(ui->lineEdit_getDistortion->text());
    if (!value) {
        //: %1 and %2 are the bounds of the range, which they are not part of
        const QString range = tr("The distortion value must be a number greater than %1 and less than %2.")
                                  .arg(static_cast<double>(kDistortionAbove))
                                  .arg(static_cast<double>(kDistortionBelow));
        appendLog(ui->textBrowser_disCorrect, range, false);
        userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), range);
        return;
    }
    applyScanSettings();
    // The call takes a writable buffer, and value is const, so it gets a copy.
    float distortion = *value;
    unsigned length = sizeof distortion;
    int status = sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_SET_DISTORTION, &distortion, &length);
    if (status == VLSANE_STATUS_GOOD) {
        appendLog(ui->textBrowser_disCorrect, tr("Set succeed"), true);
        return;
    }
    if (status == VLSANE_STATUS_UNSUPPORTED) {
        appendLog(ui->textBrowser_disCorrect, tr("do not support"), false);
        userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), tr("do not support"));
        return;
    }
    appendLog(ui->textBrowser_disCorrect, tr("Set failed"), true);
    userPrompts().inform(this, QMessageBox::Information, tr("Prompt"), tr("Set failed"));
}

void MainWindow::on_pushButton_exportTestPaper_clicked() {
    const QString kind = QStringLiteral("testPaper");
    const SaveFileChoice choice =
        chooseSaveFile(this, tr("Export special test paper"), chooserFolder(kind), tr("jpg(*.jpg)"));
    if (choice.path.isEmpty()) return;
    // Remembered before the write, so the next chooser can start in this folder even if the export
    // fails.
    rememberChooserFolder(kind, QFileInfo(choice.path).absolutePath());
    if (exportTestPaper(choice.path, choice.replaces)) return;
    //: %1 is the chosen file's path
    userPrompts().inform(
        this, QMessageBox::Warning, tr("Prompt"),
        tr("The test paper could not be written to %1.").arg(QDir::toNativeSeparators(choice.path)));
}

// The embedded picture is read-only; its copy is a normal file (0666 less the umask), written
// beside its name and then renamed over the file the user agreed to replace, or given a free name
// only while no file has it.
bool MainWindow::exportTestPaper(const QString& path, bool replace) {
    QFile picture(QString::fromLatin1(kTestPaperResource));
    if (!picture.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = picture.readAll();
    // Without this check an empty picture would be written over the user's file.
    if (bytes.isEmpty()) return false;
    vl::AtomicFile file(QFile::encodeName(path).toStdString());
    // Returning before a commit leaves the file under the chosen name as it was.
    if (!file.ok() || !file.write(bytes.constData(), static_cast<size_t>(bytes.size()))) return false;
    // replace is true when the user agreed to overwrite; otherwise a file that has appeared under
    // the name since the choice makes commitNew fail, and its content is kept.
    return replace ? file.commit() : file.commitNew();
}
