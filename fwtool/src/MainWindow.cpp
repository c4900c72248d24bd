/*
 * Runs the maintenance window's device list and shows what the open device reports about itself.
 * The driver calls saneEventCallback, which passes events on as queued signals; their handlers
 * edit the combo box, and a change of its current index closes the old device, resets the page,
 * opens the new one and reads it. deviceHandle is non-null while a device is open, and the
 * correcting and counting flags keep the window from closing. While holdingDeviceEvents is set,
 * arrivals and departures are stored and replayed later in order.
 */
#include "MainWindow.h"

#include "DeviceReadings.h"
#include "SaneEvents.h"
#include "UserPrompts.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextBrowser>

#include <vector>

namespace {
constexpr int kUnofferedPage = 4;
constexpr int kMotorVersionOption = 0x885D;
constexpr size_t kOptionTextSize = 256;
} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()) {
    ui->setupUi(this);
    ui->tabWidget->removeTab(kUnofferedPage);

    ui->editFilePath->setEnabled(false);
    disableDeviceActions();
    // Only digits and one decimal point can be typed into the distortion value; its range is
    // checked when it is set.
    ui->lineEdit_getDistortion->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,6})?")), ui->lineEdit_getDistortion));

    appendLog(ui->textBrowser_flatcorrect,
              tr("Please confirm that the device has correctly placed the calibration paper!"), false);
    appendLog(ui->textBrowser_flatcorrect, tr("Prompt of Dorvant device"), false);
    appendLog(ui->textBrowser_disCorrect,
              tr("Please confirm that the device has placed a special scanning test paper for distortion "
                 "correction!"),
              false);

    // saneEventCallback emits these signals on the driver's thread; the queued connections run the
    // handlers in the window's thread, where widgets may be touched. They are made before
    // sane_vlsane_init_ex hands over the callback, so an early event finds its handler.
    connect(this, &MainWindow::sane_dev_arrive, this, &MainWindow::on_sane_dev_arrive, Qt::QueuedConnection);
    connect(this, &MainWindow::sane_dev_remove, this, &MainWindow::on_sane_dev_remove, Qt::QueuedConnection);
    connect(this, &MainWindow::correctInfo, this, &MainWindow::on_correctInfo, Qt::QueuedConnection);
    connect(this, &MainWindow::scan_finish, this, &MainWindow::on_scan_finish, Qt::QueuedConnection);
    connect(ui->comboDevList, QOverload<int>::of(&QComboBox::activated), this, &MainWindow::deviceChosen);

    VLVersion_CreateMgr(&versionMgr);
    int version = 0;
    sane_vlsane_init_ex(&version, &MainWindow::saneEventCallback, this);
}

MainWindow::~MainWindow() {
    // The device is closed before the driver is stopped, and both happen while the members still
    // exist, because the callback holds a pointer to this window.
    if (deviceHandle) {
        sane_vlsane_close(deviceHandle);
        deviceHandle = nullptr;
    }
    sane_vlsane_exit();
    firmwareEntries.clear();
    VLVersion_DestroyMgr(versionMgr);
}

// param is the window given to sane_vlsane_init_ex. The function emits signals and leaves the
// widgets alone, since it does not run in their thread. A status text or scan end without data is
// dropped, as there is no text to pass on; an unknown event is ignored, and the result is 0 in
// either case.
int MainWindow::saneEventCallback(intptr_t, int event, void* data, intptr_t, void* param) {
    auto* window = static_cast<MainWindow*>(param);
    switch (event) {
    case VLSANE_EVENT_DEVICE_ARRIVED: {
        DeviceArrival arrival = decodeDeviceRecord(data);
        emit window->sane_dev_arrive(arrival.name, arrival.opened);
        break;
    }
    case VLSANE_EVENT_DEVICE_LEFT:
        emit window->sane_dev_remove(decodeDeviceRecord(data).name);
        break;
    case VLSANE_EVENT_STATUS_TEXT:
        if (data) emit window->correctInfo(QString::fromUtf8(static_cast<const char*>(data)));
        break;
    case VLSANE_EVENT_SCAN_FINISHED:
        if (data) emit window->scan_finish(data);
        break;
    default:
        break;
    }
    return 0;
}

void MainWindow::appendLog(QTextBrowser* view, const QString& text, bool normal) {
    // Text goes in at the cursor, which a click in the view may have moved.
    view->moveCursor(QTextCursor::End);
    if (normal) {
        view->insertPlainText(text);
    } else {
        view->setTextColor(Qt::red);
        view->insertPlainText(text);
        view->insertPlainText(QStringLiteral("\n"));
    }
    // Black is set again for the next normal line, which does not choose a colour itself.
    view->setTextColor(Qt::black);
    view->insertPlainText(QStringLiteral("\n"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Both flags are lowered when the operation ends, fails to start or loses its device through
    // closeDevice; until then the window stays open.
    if (correcting || counting) {
        userPrompts().inform(this, QMessageBox::Warning, tr("Warning"),
                             tr("Device is Running! please wait for the process to end."));
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::on_btnExit_clicked() {
    close();
}

void MainWindow::disableDeviceActions() {
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->btnGetVersionList), static_cast<QWidget*>(ui->btnDownloadUpgrade),
          static_cast<QWidget*>(ui->btnOpenFilePath), static_cast<QWidget*>(ui->btnUpgrade),
          static_cast<QWidget*>(ui->btnClearRollCount)})
        widget->setEnabled(false);
    setCorrectionControlsEnabled(false);
}

void MainWindow::setCorrectionControlsEnabled(bool enabled) {
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->comboBox_colorMode), static_cast<QWidget*>(ui->comboBox_dpi),
          static_cast<QWidget*>(ui->pushButton_getDistortion),
          static_cast<QWidget*>(ui->pushButton_setDistortion),
          static_cast<QWidget*>(ui->lineEdit_getDistortion), static_cast<QWidget*>(ui->pushButton_correct),
          static_cast<QWidget*>(ui->checkBox_colorCorrect),
          static_cast<QWidget*>(ui->pushButton_countDistortion),
          static_cast<QWidget*>(ui->lineEdit_countDistortion)})
        widget->setEnabled(enabled);
}

void MainWindow::on_sane_dev_arrive(const QString& name, bool opened) {
    if (holdingDeviceEvents) {
        heldDeviceEvents.push_back({name, true, opened});
        return;
    }
    int index = ui->comboDevList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        if (opened) {
            // Setting the current entry's index again would signal nothing; going through -1 gives
            // two changes, the first closing the device and the second opening it again.
            ui->comboDevList->setCurrentIndex(-1);
            ui->comboDevList->setCurrentIndex(index);
        }
        return;
    }
    ui->comboDevList->addItem(name); // the first entry becomes current, which opens it
}

void MainWindow::on_sane_dev_remove(const QString& name) {
    if (holdingDeviceEvents) {
        heldDeviceEvents.push_back({name, false, false});
        return;
    }
    int index = ui->comboDevList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // If this was the current entry, the combo box moves its index, and the handler of that change
    // closes the departed device.
    if (index >= 0) ui->comboDevList->removeItem(index);
}

void MainWindow::applyHeldDeviceEvents() {
    // The flag is lowered first, or the handlers would store the events again. The list is swapped
    // out so that the loop does not walk a vector that could change meanwhile. The order is kept:
    // a device that left and came back is removed, then added.
    holdingDeviceEvents = false;
    std::vector<HeldDeviceEvent> events;
    events.swap(heldDeviceEvents);
    for (const HeldDeviceEvent& event : events) {
        if (event.arrived)
            on_sane_dev_arrive(event.name, event.opened);
        else
            on_sane_dev_remove(event.name);
    }
}

// Closing the device also ends a correction or count whose end event can no longer come, so the
// window can be closed again.
void MainWindow::closeDevice() {
    if (deviceHandle) {
        sane_vlsane_close(deviceHandle);
        deviceHandle = nullptr;
    }
    // An empty name also tells a question still on screen that its device is gone:
    // on_btnClearRollCount_clicked compares deviceName after the answer.
    firmwareNumber.clear();
    serialNumber.clear();
    deviceName.clear();
    correcting = false;
    counting = false;
}

// A choice of another entry changes the index first, which opens its device; choosing the entry
// that is current changes nothing, so a device that could not be opened (another program held it,
// which has ended since) is tried again only here. An open device is left as it is.
void MainWindow::deviceChosen(int index) {
    if (openedForThisChoice) {
        openedForThisChoice = false;
        return;
    }
    if (index < 0 || index != ui->comboDevList->currentIndex() || deviceHandle) return;
    on_comboDevList_currentIndexChanged(index);
    // The direct call above raised the mark although no choice follows it; left set, it could
    // swallow the next choice.
    openedForThisChoice = false;
}

void MainWindow::on_comboDevList_currentIndexChanged(int index) {
    // The combo box signals the choice right after the change it brought, in the same call; a
    // change without a choice (a device arriving or leaving) is followed by none.
    openedForThisChoice = true;
    // Queued, the reset runs after the current event: a choice signalled in the same call still
    // sees true, a later one sees false.
    QMetaObject::invokeMethod(
        this, [this] { openedForThisChoice = false; }, Qt::QueuedConnection);
    firmwareEntries.clear();
    ui->comboVersionList->clear();
    ui->editFilePath->clear();

    //: %1 is the roller's scan count
    ui->label_rollerCout->setText(tr("roll count: %1").arg(QStringLiteral("0")));
    //: %1 is the lifetime count of scanned sheets
    ui->label_scanCount->setText(tr("scan count: %1").arg(QStringLiteral("0")));
    ui->label_deviceError->clear();
    ui->labelDevInfo->clear();
    ui->label_correct->setText(tr("Have not corrected"));

    // The old device is closed before the new one is opened, and the controls are off before the
    // open is tried, so the early returns below leave no handle and no usable device action.
    closeDevice();

    disableDeviceActions();

    if (index == -1) {
        ui->label_deviceError->setText(tr("no device opened"));
        return;
    }
    const QByteArray name = ui->comboDevList->itemText(index).toUtf8();
    vlsane_handle handle = nullptr;
    int status = sane_vlsane_open(name.constData(), &handle);
    if (status != VLSANE_STATUS_GOOD) {
        ui->label_deviceError->setText(status == VLSANE_STATUS_OPENED_BY_OTHER
                                           ? tr("Device is opened by other process")
                                           : tr("open device error"));
        return;
    }
    deviceHandle = handle;
    deviceName = ui->comboDevList->itemText(index);
    readDeviceInformation();
}

// Asks twice: with no buffer the driver answers VLSANE_STATUS_BUFFER_TOO_SMALL and the length it
// needs, then the second call fills a buffer of that size. For a length of 10 the buffer has 11
// zeroed bytes. Any other first answer, or a length of 0, gives an empty text, which
// readDeviceInformation shows as not supported.
QString MainWindow::readDeviceText(unsigned code) {
    unsigned length = 0;
    if (sane_vlsane_io_control(deviceHandle, code, nullptr, &length) != VLSANE_STATUS_BUFFER_TOO_SMALL ||
        length == 0)
        return {};
    std::vector<char> buffer(length + 1, '\0'); // one more byte keeps the text terminated
    sane_vlsane_io_control(deviceHandle, code, buffer.data(), &length);
    return QString::fromUtf8(buffer.data());
}

void MainWindow::readDeviceInformation() {
    // The firmware number comes first: both the device type and speedModeText depend on it.
    firmwareNumber = readDeviceText(VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER);
    serialNumber = readDeviceText(VLSANE_IO_CTRL_GET_SERIAL_NUMBER);

    const QString devType = firmwareToDevType(firmwareNumber);
    //: %1 is "support" or "do not support"
    ui->labelDevInfo->setText(
        tr("upgrade: %1").arg(devType.isEmpty() ? tr("do not support") : tr("support")));
    //: %1 is the firmware number
    ui->label_fwNum->setText(firmwareNumber.isEmpty() ? tr("do not support")
                                                      : tr("FirmWare number: %1").arg(firmwareNumber));
    //: %1 is the serial number
    ui->label_sn->setText(serialNumber.isEmpty() ? tr("do not support")
                                                 : tr("Serial number: %1").arg(serialNumber));
    //: %1 is the speed, such as 110PPM
    ui->label_speedMode->setText(tr("speed mode: %1").arg(speedModeText()));

    struct Counter {
        unsigned code;
        QLabel* label;
        QString format;
    };
    //: %1 is the roller's scan count
    for (const Counter& counter :
         {Counter{VLSANE_IO_CTRL_GET_ROLLER_COUNT, ui->label_rollerCout, tr("roll count: %1")},
          //: %1 is the lifetime count of scanned sheets
          Counter{VLSANE_IO_CTRL_GET_SCAN_COUNT, ui->label_scanCount, tr("scan count: %1")}}) {
        int32_t value = 0;
        unsigned length = sizeof value;
        int status = sane_vlsane_io_control(deviceHandle, counter.code, &value, &length);
        // A count of 0 is a valid reading; a failed call or a negative value shows as unsupported.
        counter.label->setText(status != VLSANE_STATUS_GOOD || value < 0 ? tr("do not support")
                                                                         : counter.format.arg(value));
    }

    std::vector<char> motor(kOptionTextSize, '\0');
    int info = 0;
    sane_vlsane_control_option(deviceHandle, kMotorVersionOption, VLSANE_ACTION_GET_VALUE, motor.data(),
                               &info);
    // The last byte is forced to zero, so at most 255 bytes are shown even if the option filled
    // the buffer. The buffer starts zeroed, so when nothing is written to it the text is empty,
    // which means unsupported.
    motor.back() = '\0';
    //: %1 is the motor firmware version
    ui->label_motorVersion->setText(motor[0] == '\0'
                                        ? tr("do not support")
                                        : tr("Motor Version: %1").arg(QString::fromUtf8(motor.data())));

    if (!devType.isEmpty()) {
        ui->btnGetVersionList->setEnabled(true);
        ui->btnOpenFilePath->setEnabled(true);
    }
    ui->btnClearRollCount->setEnabled(true);

    uint32_t deviceId = 0;
    unsigned length = sizeof deviceId;
    sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_GET_DEVICE_ID, &deviceId, &length);
    setCorrectionControlsEnabled(correctionControlsAllowed(deviceId));
}

// A speed of 0 from speedForMode is shown as unsupported, any other with its unit: 110 becomes
// 110PPM.
QString MainWindow::speedModeText() {
    int32_t mode = 0;
    unsigned length = sizeof mode;
    sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_GET_SPEED_MODE, &mode, &length);
    int speed = speedForMode(firmwareNumber, mode);
    if (speed == 0) return tr("do not support");
    return QString::number(speed) + QLatin1String("PPM");
}

// The count cannot be restored once cleared, so the user confirms first (No is the default). The
// answer belongs to the device the question names: when another device, or none, is open by then,
// nothing is cleared.
void MainWindow::on_btnClearRollCount_clicked() {
    // A copy, because deviceName can change while the question is open.
    const QString askedDevice = deviceName;
    //: %1 is the device name
    const bool yes = userPrompts().askYesNo(
        this, QMessageBox::Question, tr("tips"),
        tr("Reset the roller scanned count of %1 to 0? The count cannot be restored afterwards.")
            .arg(askedDevice),
        YesEffect::Destroys);
    if (!yes || !deviceHandle || deviceName != askedDevice) return;
    unsigned length = 0;
    // This request carries no data, hence the null buffer and the length 0; success updates the
    // label without reading the counter again.
    int status = sane_vlsane_io_control(deviceHandle, VLSANE_IO_CTRL_CLEAR_ROLLER_COUNT, nullptr, &length);
    QString message;
    if (status == VLSANE_STATUS_GOOD) {
        //: %1 is the roller's scan count
        ui->label_rollerCout->setText(tr("roll count: %1").arg(QStringLiteral("0")));
        message = tr("Roller scanned count has been set to 0.");
    } else if (status == VLSANE_STATUS_UNSUPPORTED) {
        message = tr("Do not supported");
    } else {
        message = tr("Roller scanned count reset failed.");
    }
    userPrompts().inform(this, QMessageBox::Information, tr("tips"), message);
}
