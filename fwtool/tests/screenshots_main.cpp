// fwtool_screenshots <folder> [chinese|english]: signs in to the maintenance tool, goes through its
// four pages on the simulated scanner with a loopback version server, and saves each page, the
// sign-in dialog, the message boxes and the firmware dialogs as PNG files. The tool is always
// Chinese; "english" leaves the catalogues out to show the source texts. Run by
// scripts/screenshots-tools under Xvfb.
#include "BusyRequestDialog.h"
#include "Dialog_updateProgress.h"
#include "Dialog_upgradeFirmware.h"
#include "FakeVersionServer.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "PasswordScramble.h"
#include "ScreenGrab.h"
#include "ToolConfig.h"
#include "ToolResources.h"
#include "WindowTestSupport.h"
#include "sane_testing.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTextCodec>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QString shotPath;
QString language;
// Holds the firmware download until its dialog has been saved.
FakeVersionServer* versionServer = nullptr;
// The name of the next message box's picture, when it is not just numbered.
QString nextBoxName;
// The next message box is saved with the whole screen, the window below it.
bool nextBoxOnScreen = false;

QString shotName(const QString& name) {
    return shotPath + QStringLiteral("/fwtool-") + name + QLatin1Char('-') + language +
           QStringLiteral(".png");
}

// The message boxes are saved in the order they come and answered Yes, else OK.
void answerModal(QWidget* modal) {
    static int boxes = 0;
    static int signIns = 0;
    if (auto* login = qobject_cast<LoginDialog*>(modal)) {
        // A wrong password first, to see its message; then the default password.
        const bool wrong = signIns++ == 0;
        login->findChild<QLineEdit*>(QStringLiteral("editPassword"))
            ->setText(wrong ? QStringLiteral("wrong") : kDefaultAdminPassword);
        settle(200);
        if (!wrong) saveScreenshot(login, shotName(QStringLiteral("0-login")));
        login->findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const QString name = nextBoxName.isEmpty() ? QStringLiteral("box-%1").arg(++boxes) : nextBoxName;
        nextBoxName.clear();
        if (nextBoxOnScreen) {
            nextBoxOnScreen = false;
            settle(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(shotName(name));
        } else {
            saveScreenshot(box, shotName(name));
        }
        QAbstractButton* button = box->button(QMessageBox::Yes);
        if (!button) button = box->button(QMessageBox::Ok);
        if (button) button->click();
        return;
    }
    if (qobject_cast<Dialog_updateProgress*>(modal)) {
        saveScreenshot(modal, shotName(QStringLiteral("download")));
        versionServer->release();
        return;
    }
    if (qobject_cast<BusyRequestDialog*>(modal)) {
        // The whole screen: the busy box over the window that waits.
        QGuiApplication::primaryScreen()->grabWindow(0).save(shotName(QStringLiteral("list-busy")));
        return;
    }
    if (qobject_cast<Dialog_upgradeFirmware*>(modal))
        saveScreenshot(modal, shotName(QStringLiteral("waiting")));
}

std::string md5Of(const std::string& content) {
    return QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [chinese|english]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    initToolResources();
    shotPath = QString::fromLocal8Bit(argv[1]);
    language = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("chinese");
    QTranslator toolTranslator;
    QTranslator qtTranslator;
    if (language != QLatin1String("english")) installToolTranslators(toolTranslator, qtTranslator);

    // A scanner whose firmware write lasts long enough to see its waiting dialog.
    QTemporaryDir folder;
    // With the correction's texts in each language, as the shipped configuration has them.
    DeviceProfile profile;
    profile.correctionTexts =
        R"({"en": ["Preparing", "Scanning the calibration sheet", "Writing the correction"],
                                  "zh_CN": ["正在准备", "正在扫描校正纸", "正在写入校正数据"]})";
    // A correction slow enough to unplug the scanner during it.
    useScannerProfile(folder, "[" + profile.json() + "]", 2500, 700);
    FakeVersionServer server;
    setenv("VLVERSION_SERVER", server.address().c_str(), 1);
    const std::string image = "PK\x03\x04 VLSANE-FIRMWARE:R5393B0600 payload" + std::string(512 * 1024, 'x');
    versionServer = &server;
    ScriptedAnswer download{200, image, "application/octet-stream"};
    download.holdUntilReleased = true;
    server.answer("/fw/R5393B0600.zip", download);
    server.answerJson("/api/ver", "{\"code\":1,\"data\":[{\"v\":\"R5393B0600\",\"full\":\"" +
                                      server.address() + "/fw/R5393B0600.zip\",\"md5\":\"" + md5Of(image) +
                                      "\"},{\"v\":\"R5393B0520\",\"full\":\"" + server.address() +
                                      "/fw/R5393B0520.zip\",\"md5\":\"\"}]}");

    ModalAnswerer answerer(answerModal);
    {
        LoginDialog login(kServiceAccountName, readExpectedPassword(toolConfigFilePath()));
        if (login.exec() != QDialog::Accepted) return 1;
    }

    MainWindow window;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    window.move((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
    window.show();
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    auto click = [&window](const char* name) {
        window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    };
    if (!waitUntil(
            [&] { return window.findChild<QWidget*>(QStringLiteral("btnClearRollCount"))->isEnabled(); }))
        return 1;
    settle(500);
    saveScreenshot(&window, shotName(QStringLiteral("1-device")));
    click("btnClearRollCount"); // its question, then its outcome

    pages->setCurrentIndex(1);
    click("pushButton_correct");
    waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("pushButton_correct"))->isEnabled(); });
    settle(500);
    saveScreenshot(&window, shotName(QStringLiteral("2-flat")));

    pages->setCurrentIndex(2);
    click("pushButton_getDistortion");
    click("pushButton_countDistortion");
    waitUntil([&] {
        return !window.findChild<QLineEdit*>(QStringLiteral("lineEdit_countDistortion"))->text().isEmpty();
    });
    // A value outside the driver's range is refused with the range.
    window.findChild<QLineEdit*>(QStringLiteral("lineEdit_getDistortion"))->setText(QStringLiteral("12.5"));
    click("pushButton_setDistortion");
    settle(500);
    saveScreenshot(&window, shotName(QStringLiteral("3-distortion")));

    pages->setCurrentIndex(3);
    click("btnGetVersionList");
    settle(500);
    saveScreenshot(&window, shotName(QStringLiteral("4-firmware")));
    click("btnDownloadUpgrade");
    settle(500);
    saveScreenshot(&window, shotName(QStringLiteral("4-firmware-written")));

    // A local file: its write is asked for first.
    const QString local = folder.filePath(QStringLiteral("R5393B0700.zip"));
    QFile file(local);
    if (file.open(QIODevice::WriteOnly)) file.write("PK\x03\x04 VLSANE-FIRMWARE:R5393B0700 payload");
    file.close();
    window.findChild<QLineEdit*>(QStringLiteral("editFilePath"))->setText(local);
    click("btnUpgrade");
    settle(500);
    saveScreenshot(&window, shotName(QStringLiteral("5-firmware-local-written")));

    // The scanner unplugged while its firmware is written: the write fails and the scanner keeps its
    // firmware.
    const QString next = folder.filePath(QStringLiteral("R5393B0800.zip"));
    QFile nextFile(next);
    if (nextFile.open(QIODevice::WriteOnly)) nextFile.write("PK\x03\x04 VLSANE-FIRMWARE:R5393B0800 payload");
    nextFile.close();
    window.findChild<QLineEdit*>(QStringLiteral("editFilePath"))->setText(next);
    bool unplugged = false;
    QTimer unplugger;
    QObject::connect(&unplugger, &QTimer::timeout, [&] {
        if (unplugged || !qobject_cast<Dialog_upgradeFirmware*>(QApplication::activeModalWidget())) return;
        settle(300);
        unplugged = vlsane_test_unplug("VORLASCAN R500") == 0;
    });
    unplugger.start(50);
    click("btnUpgrade");
    unplugger.stop();
    settle(800);
    saveScreenshot(&window, shotName(QStringLiteral("6-firmware-unplugged")));

    // Plugged in again, then unplugged while its flat-field correction runs: the correction fails.
    vlsane_test_plug("VORLASCAN R500");
    if (!waitUntil(
            [&] { return window.findChild<QWidget*>(QStringLiteral("btnClearRollCount"))->isEnabled(); }))
        return 1;
    pages->setCurrentIndex(1);
    click("pushButton_correct");
    waitUntil([&] {
        return !window.findChild<QTextBrowser*>(QStringLiteral("textBrowser_flatcorrect"))
                    ->toPlainText()
                    .isEmpty();
    });
    nextBoxName = QStringLiteral("7-correction-unplugged");
    nextBoxOnScreen = true;
    vlsane_test_unplug("VORLASCAN R500");
    waitUntil([&] { return nextBoxName.isEmpty(); });
    settle(300);
    vlsane_test_plug("VORLASCAN R500");
    waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("btnClearRollCount"))->isEnabled(); });

    // The list asked of a server that accepts and never answers: the busy box while it waits, then
    // what the user reads once the time limit has passed.
    SilentServer silent;
    setenv("VLVERSION_SERVER", silent.address().c_str(), 1);
    setenv("VLVERSION_TIMEOUT_MS", "4000", 1);
    nextBoxName = QStringLiteral("list-unreachable");
    click("btnGetVersionList");
    settle(500);
    return 0;
}
