/*
 * Tests the way of a firmware file from the version list or the file chooser, through the download
 * and its check, into the simulated scanner. The fixture points the application at a local fake
 * server through the environment; tests script its answers, click the buttons and then read the
 * prompts, the labels and the driver's journal of calls. Clicking blocks while a modal dialog runs
 * its own event loop, so a test that has to act during a request or a write starts a QTimer before
 * the click. The last two tests use the waiting dialog alone, without the main window.
 */
#include "BusyRequestDialog.h"
#include "Dialog_updateProgress.h"
#include "Dialog_upgradeFirmware.h"
#include "FakeVersionServer.h"
#include "MainWindow.h"
#include "WindowTestSupport.h"

#include "sane_testing.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMovie>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <ostream>

namespace {

// Search text for the journal. It stops after the code so that it matches whatever arguments
// follow.
const char kWriteFirmware[] = "sane_vlsane_io_control(code=0xC0DE12B";
const char kSuccess[] = "device: VORLASCAN R500 upgrade firmware success";
const char kFailure[] = "device: VORLASCAN R500 upgrade firmware failed, io error";

std::string md5Of(const std::string& content) {
    return QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// The simulated scanner takes a file as firmware when it carries this marker.
std::string firmwareImage(const std::string& number) {
    // The text begins with the signature of a zip entry. The number after the marker is the one
    // the scanner reports once the image has been written.
    return "PK\x03\x04 VLSANE-FIRMWARE:" + number + " payload";
}

class FirmwarePage : public MaintenanceWindowTest {
protected:
    void SetUp() override {
        // Set before a test calls start(). The last argument replaces values left by an earlier
        // test, such as those SilentList sets.
        setenv("VLVERSION_SERVER", server.address().c_str(), 1);
        // A generous limit, so that a slow machine does not turn an ordinary answer into a
        // timeout.
        setenv("VLVERSION_TIMEOUT_MS", "20000", 1);
    }

    // The server's driver list: versions with their URL path and MD5.
    void listVersions(const std::vector<std::array<std::string, 3>>& versions) {
        // The JSON is put together by hand and nothing is escaped, so the values must not contain
        // quotes or backslashes. Each path is prefixed with the server's address: /fw/6.zip
        // becomes a full URL to this same fake server.
        std::string data;
        for (const auto& v : versions)
            data += (data.empty() ? "" : ",") + std::string("{\"v\":\"") + v[0] + "\",\"full\":\"" +
                    server.address() + v[1] + "\",\"md5\":\"" + v[2] + "\"}";
        server.answerJson("/api/ver", "{\"code\":1,\"data\":[" + data + "]}");
    }

    void offerFile(const std::string& path, const std::string& content) {
        server.answer(path, {200, content, "application/octet-stream"});
    }

    QStringList versionList() const {
        QStringList items;
        auto* combo = child<QComboBox>("comboVersionList");
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Private download folders left in the temporary folder.
    static QStringList downloadFolders() {
        return QDir(QString::fromUtf8(std::getenv("TMPDIR")))
            .entryList({QStringLiteral("VLFWUpgradeApp-*")}, QDir::Dirs);
    }

    // EXPECT_TRUE is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The file is flushed and closed when the local QFile goes out of
    // scope, so the caller gets the path of a complete file.
    QString writeLocalFile(const QString& name, const std::string& content) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
        return path;
    }

    // The slots run inside the click, so the whole request, download or write with its dialogs is
    // over when this returns. Clicking a disabled button does nothing.
    void click(const char* button) { child<QPushButton>(button)->click(); }

    FakeVersionServer server;
};

// The device has 0500, so 0600 and 1000 are newer and 0400 is dropped. The server sends 6, 4, 10,
// so the expected order 10, 6 cannot come from keeping the server's order.
TEST_F(FirmwarePage, ListsOnlyNewerVersionsGreatestFirstForTheDevicesType) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    listVersions(
        {{"R5393B0600", "/fw/6.zip", ""}, {"R5393B0400", "/fw/4.zip", ""}, {"R5393B1000", "/fw/10.zip", ""}});
    click("btnGetVersionList");
    EXPECT_EQ(versionList(), (QStringList{QStringLiteral("R5393B1000"), QStringLiteral("R5393B0600")}));
    // The greatest version is chosen beforehand, so the download button can be used at once.
    EXPECT_EQ(child<QComboBox>("comboVersionList")->currentIndex(), 0);
    EXPECT_TRUE(isEnabled("btnDownloadUpgrade"));
    EXPECT_TRUE(prompts.shown.empty());
    auto requests = server.requestsTo("/api/ver");
    ASSERT_EQ(requests.size(), 1u);
    // The slash within the device type has to be sent as %2F.
    EXPECT_EQ(requests[0].target, "/api/ver?app=Driver&dev_type=R5393%2FB0429-");
}

TEST_F(FirmwarePage, SaysSoWhenNoVersionIsNewer) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // 0500 equals the version in the device and does not count as newer.
    listVersions({{"R5393B0400", "/fw/4.zip", ""}, {"R5393B0500", "/fw/5.zip", ""}});
    click("btnGetVersionList");
    EXPECT_TRUE(versionList().isEmpty());
    EXPECT_FALSE(isEnabled("btnDownloadUpgrade"));
    EXPECT_EQ(prompts.shownTexts(), QStringList{QStringLiteral("no version available")});
}

// Against a server that accepts and never answers, the window goes on while the list is asked for,
// and the user reads that the server could not be reached (not that no version is newer), or
// nothing after cancelling.
struct SilentListCase {
    // Also becomes part of the test's name, so it may hold letters and digits but no spaces.
    const char* name;
    const char* timeLimitMs;
    int cancelAtTick; // -1: never
    QStringList shown;
};

void PrintTo(const SilentListCase& c, std::ostream* os) {
    *os << c.name;
}

class SilentList : public FirmwarePage, public testing::WithParamInterface<SilentListCase> {};

TEST_P(SilentList, KeepsTheWindowRunningAndSaysWhatHappened) {
    const SilentListCase& c = GetParam();
    ASSERT_TRUE(start({DeviceProfile{}}));
    SilentServer silent;
    // Changed after start(), which works because the address and the limit are looked up when the
    // request is made.
    setenv("VLVERSION_SERVER", silent.address().c_str(), 1);
    setenv("VLVERSION_TIMEOUT_MS", c.timeLimitMs, 1);
    int ticks = 0;
    bool busyBoxShown = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        auto* box = qobject_cast<BusyRequestDialog*>(QApplication::activeModalWidget());
        // No box is open before the request begins or after it ends, and these ticks still count.
        if (!box) return;
        busyBoxShown = busyBoxShown || box->isVisible();
        // Tick 10 comes about 200 ms after the start, long before the 60000 ms limit, so that case
        // ends by the cancel button and not by the limit.
        if (ticks == c.cancelAtTick) box->pbtn_cancel->click();
    });
    ticker.start(20);
    click("btnGetVersionList");
    ticker.stop();
    // The timer fires only while the event loop runs. A request blocking the GUI thread would
    // leave the count near 0, whereas 1500 ms leave room for about 75 ticks and the cancelled case
    // reaches 10.
    EXPECT_GE(ticks, 10) << "the GUI thread ran while the request waited";
    EXPECT_TRUE(busyBoxShown);
    EXPECT_EQ(prompts.shownTexts(), c.shown);
    EXPECT_TRUE(versionList().isEmpty());
    EXPECT_FALSE(isEnabled("btnDownloadUpgrade"));
}

// The cancelled case expects no message at all, since the user already knows why the list is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Requests, SilentList,
    testing::Values(
        SilentListCase{"TimeLimit",
                       "1500",
                       -1,
                       {QStringLiteral("The server could not be reached. Please check your network "
                                       "connection and try again.")}},
        SilentListCase{"Cancelled", "60000", 10, {}}),
    [](const testing::TestParamInfo<SilentListCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwarePage, DownloadsVerifiesAndWritesTheChosenVersion) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    const std::string image = firmwareImage("R5393B0600");
    offerFile("/fw/R5393B0600.zip", image);
    // The sum is taken from the very bytes the server offers, so the check after the download
    // passes.
    listVersions({{"R5393B0600", "/fw/R5393B0600.zip", md5Of(image)}});
    click("btnGetVersionList");
    click("btnDownloadUpgrade");
    EXPECT_EQ(labelText("labelDevInfo"), QString::fromLatin1(kSuccess));
    EXPECT_TRUE(prompts.shown.empty());
    // One write request, not a repeated one.
    EXPECT_EQ(journalCount(kWriteFirmware), 1);
    EXPECT_TRUE(downloadFolders().isEmpty()) << "the downloaded file is removed";

    // Reopening reads the firmware number back from the scanner, which proves that the image
    // arrived there and not merely that success was reported.
    emit window->sane_dev_arrive(QStringLiteral("VORLASCAN R500"), true);
    ASSERT_TRUE(
        waitUntil([this] { return labelText("label_fwNum").endsWith(QStringLiteral("R5393B0600")); }));
}

// The two cases fail for one reason each: the first has a good status with a wrong sum, the second
// has the right content and sum under a 404.
struct BadDownloadCase {
    const char* name;
    int httpStatus;
    bool rightMd5;
};

void PrintTo(const BadDownloadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadDownload : public FirmwarePage, public testing::WithParamInterface<BadDownloadCase> {};

TEST_P(BadDownload, IsReportedAndNothingIsWritten) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    const std::string image = firmwareImage("R5393B0600");
    server.answer("/fw/R5393B0600.zip", {GetParam().httpStatus, image, "application/octet-stream"});
    listVersions({{"R5393B0600", "/fw/R5393B0600.zip", GetParam().rightMd5 ? md5Of(image) : md5Of("other")}});
    click("btnGetVersionList");
    click("btnDownloadUpgrade");
    EXPECT_EQ(prompts.shownTexts(), QStringList{QStringLiteral("download firmware fail")});
    EXPECT_EQ(journalCount(kWriteFirmware), 0);
    // The label still shows the state from before the click, so no result of a write was put
    // there.
    EXPECT_EQ(labelText("labelDevInfo"), QStringLiteral("upgrade: support"));
    EXPECT_TRUE(downloadFolders().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Downloads, BadDownload,
                         testing::Values(BadDownloadCase{"WrongMd5", 200, false},
                                         BadDownloadCase{"ServerError", 404, true}),
                         [](const testing::TestParamInfo<BadDownloadCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FirmwarePage, StoppingTheDownloadNeitherWritesNorSaysAnything) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    const std::string image(256 * 1024, 'x');
    ScriptedAnswer stalling{200, image, "application/octet-stream"};
    // The answer stops after 16 of its 256 KiB, which keeps the download unfinished until the test
    // presses the button. The listed sum is right, so nothing but the stop prevents the write.
    stalling.stallAfterBytes = 16 * 1024;
    server.answer("/fw/R5393B0600.zip", stalling);
    listVersions({{"R5393B0600", "/fw/R5393B0600.zip", md5Of(image)}});
    click("btnGetVersionList");

    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog_updateProgress*>(QApplication::activeModalWidget());
        // Waits until the dialog is up and the request has reached the server, so that a running
        // download is stopped and not one that has yet to begin.
        if (!dialog || !server.waitForRequests("/fw/R5393B0600.zip", 1)) return;
        dialog->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        stopped = true;
        stopper.stop();
    });
    // Started before the click, which does not return until the progress dialog has closed.
    stopper.start(10);
    click("btnDownloadUpgrade");
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(journalCount(kWriteFirmware), 0);
    EXPECT_TRUE(downloadFolders().isEmpty());
    server.release();
}

TEST_F(FirmwarePage, ALocalFileOfANewerVersionIsWritten) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // openAnswer is the path the fake file chooser returns.
    prompts.openAnswer = writeLocalFile(QStringLiteral("R5393B0600.zip"), firmwareImage("R5393B0600"));
    click("btnOpenFilePath");
    EXPECT_EQ(child<QLineEdit>("editFilePath")->text(), prompts.openAnswer);
    ASSERT_TRUE(isEnabled("btnUpgrade"));
    // Answers the confirmation asked before a local file is written.
    prompts.buttonAnswers = {QMessageBox::Yes};
    click("btnUpgrade");
    EXPECT_EQ(labelText("labelDevInfo"), QString::fromLatin1(kSuccess));
    // Unlike a downloaded file, which is removed after the write, this one belongs to the user.
    EXPECT_TRUE(QFile::exists(prompts.openAnswer)) << "a local file is kept";
}

TEST_F(FirmwarePage, ALocalFileThatIsNotNewerIsRefused) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // 0430 lies below the 0500 in the device.
    prompts.openAnswer = writeLocalFile(QStringLiteral("R5393B0430.zip"), firmwareImage("R5393B0430"));
    click("btnOpenFilePath");
    EXPECT_EQ(prompts.shownTexts(),
              QStringList{QStringLiteral("the selected firmware is not newer than the current version")});
    EXPECT_TRUE(child<QLineEdit>("editFilePath")->text().isEmpty());
    EXPECT_FALSE(isEnabled("btnUpgrade"));
}

// The parameter is the user's answer to the question: true agrees, false declines.
class MismatchedLocalFile : public FirmwarePage, public testing::WithParamInterface<bool> {};

TEST_P(MismatchedLocalFile, IsTakenOnlyWhenTheUserAgrees) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    prompts.answerYes = GetParam();
    // The R6393 in the name does not fit the R5393 in the device, which raises the question
    // instead of a plain refusal.
    prompts.openAnswer = writeLocalFile(QStringLiteral("R6393A1225.zip"), firmwareImage("R6393A1225"));
    click("btnOpenFilePath");
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, QStringLiteral("firmware file mismatch, continue?"));
    EXPECT_EQ(child<QLineEdit>("editFilePath")->text(), GetParam() ? prompts.openAnswer : QString());
}

INSTANTIATE_TEST_SUITE_P(Answers, MismatchedLocalFile, testing::Bool());

TEST_F(FirmwarePage, AFileTheScannerRefusesIsReportedAsAWriteFailure) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // Neither the name nor the content tells a version, so the page cannot refuse the file by
    // itself; the refusal has to come from the scanner during the write.
    prompts.openAnswer = writeLocalFile(QStringLiteral("notes.zip"), "no firmware in here");
    click("btnOpenFilePath"); // another type: the fake user agrees
    prompts.buttonAnswers = {QMessageBox::Yes};
    click("btnUpgrade");
    EXPECT_EQ(labelText("labelDevInfo"), QString::fromLatin1(kFailure));
}

TEST_F(FirmwarePage, CancellingTheFileChooserChangesNothing) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // openAnswer is left empty, which is what the chooser gives when it is cancelled.
    click("btnOpenFilePath");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(child<QLineEdit>("editFilePath")->text().isEmpty());
}

TEST_F(FirmwarePage, OpeningAnotherDeviceClearsTheFirmwareChoices) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    listVersions({{"R5393B0600", "/fw/6.zip", ""}});
    click("btnGetVersionList");
    prompts.openAnswer = writeLocalFile(QStringLiteral("R5393B0600.zip"), firmwareImage("R5393B0600"));
    click("btnOpenFilePath");
    emit window->sane_dev_arrive(QStringLiteral("VORLASCAN R500"), true);
    // The button was enabled before the arrival too, so the count of opens is what shows that the
    // reopening has happened.
    ASSERT_TRUE(waitUntil([this] { return openCalls() == 2 && isEnabled("btnClearRollCount"); }));
    EXPECT_TRUE(versionList().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("editFilePath")->text().isEmpty());
    EXPECT_FALSE(isEnabled("btnUpgrade"));
    EXPECT_FALSE(isEnabled("btnDownloadUpgrade"));
}

// Device events during a write wait for its end: the scanner being written keeps its handle, and
// the result names it even when another device is open afterwards. The scanner unplugged midway keeps
// its old firmware, and the result says the write failed.
class DeviceChangeDuringTheWrite : public FirmwarePage, public testing::WithParamInterface<bool> {};

TEST_P(DeviceChangeDuringTheWrite, WaitsForTheWriteAndTheResultNamesTheWrittenDevice) {
    // True takes the file from the server, false from the disk; the expectations afterwards are
    // the same for both.
    const bool online = GetParam();
    DeviceProfile second;
    second.name = "VORLASCAN R600";
    second.firmware = "R6393B0500";
    second.serial = "R6A0000001";
    ASSERT_TRUE(start({DeviceProfile{}, second}, 600));
    ASSERT_TRUE(waitUntil([this] { return child<QComboBox>("comboDevList")->count() == 2; }));
    const std::string image = firmwareImage("R5393B0600");
    if (online) {
        offerFile("/fw/R5393B0600.zip", image);
        listVersions({{"R5393B0600", "/fw/R5393B0600.zip", md5Of(image)}});
        click("btnGetVersionList");
    } else {
        prompts.openAnswer = writeLocalFile(QStringLiteral("R5393B0600.zip"), image);
        click("btnOpenFilePath");
    }
    // Drops the calls made so far, so that the positions found below belong to this write and the
    // closing after it.
    vlsane_test_clear_journal();

    bool unplugged = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The upgrade dialog is the active modal widget while the write runs, so the unplugging
        // falls into the write and not into the download before it. The flag makes it happen once;
        // if unplugging fails, the next tick tries again.
        if (unplugged || !qobject_cast<Dialog_upgradeFirmware*>(QApplication::activeModalWidget())) return;
        unplugged = vlsane_test_unplug("VORLASCAN R500") == 0;
    });
    watcher.start(5);
    prompts.buttonAnswers = {QMessageBox::Yes};
    click(online ? "btnDownloadUpgrade" : "btnUpgrade");
    watcher.stop();
    ASSERT_TRUE(unplugged);

    // The failure names the R500 although that device has gone from the driver.
    EXPECT_EQ(labelText("labelDevInfo"), QString::fromLatin1(kFailure));
    // The removal is applied by the event loop once the write has ended.
    ASSERT_TRUE(waitUntil([] {
        return vlsane::testJournal().find("sane_vlsane_close()") != std::string::npos;
    })) << "the unplugged device is closed once the write has ended";
    const std::string journal = vlsane::testJournal();
    const size_t write = journal.find(kWriteFirmware);
    const size_t close = journal.find("sane_vlsane_close()");
    ASSERT_NE(write, std::string::npos);
    // Closing first would have taken the handle away from a write still using it.
    EXPECT_LT(write, close) << journal;
    // The removal was applied afterwards: the other device is the open one now.
    EXPECT_EQ(child<QComboBox>("comboDevList")->count(), 1);
    EXPECT_EQ(child<QComboBox>("comboDevList")->currentText(), QStringLiteral("VORLASCAN R600"));
    EXPECT_EQ(labelText("label_fwNum"), QStringLiteral("FirmWare number: R6393B0500"));
    // Plugged in again, it is opened with the firmware it had.
    ASSERT_EQ(vlsane_test_plug("VORLASCAN R500"), 0);
    ASSERT_TRUE(waitUntil([this] { return child<QComboBox>("comboDevList")->count() == 2; }));
    // The returning device only joins the list because the R600 is open, so it has to be chosen to
    // be opened.
    child<QComboBox>("comboDevList")
        ->setCurrentIndex(child<QComboBox>("comboDevList")->findText("VORLASCAN R500"));
    ASSERT_TRUE(waitUntil([this] { return isEnabled("btnClearRollCount"); }));
    // Still 0500 and not the 0600 of the image: the interrupted write changed nothing in the
    // scanner.
    EXPECT_EQ(labelText("label_fwNum"), QStringLiteral("FirmWare number: R5393B0500"));
}

INSTANTIATE_TEST_SUITE_P(Writes, DeviceChangeDuringTheWrite, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Gives the cases readable names in place of their index.
                             return std::string(info.param ? "Downloaded" : "LocalFile");
                         });

} // namespace

namespace {

// Callback for the driver's start. The next test works on the handle itself and needs none of the
// events, so it answers 0 to them all.
int ignoreEvents(intptr_t, int, void*, intptr_t, void*) {
    return 0;
}

TEST(WaitingDialog, EscapeDuringTheWriteWaitsForItsEnd) {
    QTemporaryDir folder;
    // The profile has to be in place before the driver is initialised. Without a window the test
    // itself must open the device, close it and shut the driver down, in that order.
    useScannerProfile(folder, "[" + DeviceProfile{}.json() + "]", 300);
    ASSERT_EQ(sane_vlsane_init_ex(nullptr, &ignoreEvents, nullptr), 0);
    vlsane_handle device = nullptr;
    ASSERT_EQ(sane_vlsane_open("VORLASCAN R500", &device), 0);
    const QString path = folder.filePath(QStringLiteral("R5393B0600.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(firmwareImage("R5393B0600").c_str());
    // Puts the content on the disk before the dialog is given the path.
    file.close();
    {
        // The inner block destroys the dialog before its device handle is closed.
        Dialog_upgradeFirmware dialog(device, path.toStdString());
        // A timer of 0 ms fires as soon as exec() runs its event loop, while the write is going
        // on. reject() is what QDialog calls for the Escape key.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
        // Accepted shows that the early reject() did not end the dialog and that it closed with
        // the finished write, whose result is 0.
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.getResult(), 0);
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    }
    sane_vlsane_close(device);
    sane_vlsane_exit();
}

// Stretched to its label the animation would be squashed into a wide box; it keeps its own size
// and stands in the middle.
TEST(WaitingDialog, PlaysTheAnimationAtItsOwnSizeInTheMiddleOfItsLabel) {
    Dialog_upgradeFirmware dialog(nullptr, "/no/firmware.zip"); // nothing to write: ends at once
    // show() returns at once, unlike exec(), so the test can examine the label afterwards.
    dialog.show();
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("label_gif"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->movie(), nullptr);
    // The size is read from the image itself, so the test still holds if the animation is
    // exchanged for one of another size.
    const QSize own = QImageReader(QStringLiteral(":images/image_rsc/logo/waiting.gif")).size();
    EXPECT_EQ(label->movie()->currentImage().size(), own);

    const QImage shot = label->grab().toImage();
    // In a label no wider than the animation a stretched picture would look the same, and the test
    // would prove nothing.
    ASSERT_GT(shot.width(), own.width() + 20) << "the label is wider than the animation";
    // The corner can serve as background because a centred animation does not reach it in a wider
    // label.
    const QRgb background = shot.pixel(0, 0);
    QRect drawn;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != background) drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());
    // Smaller is allowed, because transparent edges of the frame look like background.
    EXPECT_LE(drawn.width(), own.width());
    EXPECT_LE(drawn.height(), own.height());
    // Two pixels of tolerance take up the rounding of the halves and uneven edges in the drawing.
    EXPECT_NEAR(drawn.center().x(), shot.width() / 2, 2);
    EXPECT_NEAR(drawn.center().y(), shot.height() / 2, 2);
}

} // namespace
