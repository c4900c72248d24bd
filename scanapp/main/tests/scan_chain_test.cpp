// The main window through the real chain in one process, offscreen: main window -> VLTwainUser ->
// libtwaindsm.so -> vorlantwain700.ds -> libvlsane.so with generated pages that carry their number.
#include "core/BatchFileSink.h"
#include "core/DeviceUser.h"
#include "core/OcrQueue.h"
#include "Dialog_WaitingOcr.h"
#include "MainWindow.h"
#include "core/ScanSession.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "shared/AquireIntoScheme.h"
#include "shared/CachePath.h"
#include "dialogs/Dialog_AquireInto.h"
#include "dialogs/Dialog_InsertIndex.h"
#include "shared/ConfigAccess.h"
#include <FakeUserPrompts.h>
#include "shared/SchemeList.h"
#include <VLImgFmt.h>
#include "views/VLImgThumb.h"
#include <registry.h>
#include <sane_testing.h>
#include <independent_readers.h>
#include <small_file_system.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include <signal.h>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The page number the simulated scanner marked on a page file; 0 when none can be read.
int pageMarkOf(const QString& file, uint32_t pageIndex = 0) {
    VLImage image = nullptr;
    if (VLImgFmt_LoadImage(file.toUtf8().constData(), pageIndex, nullptr, VLBASE_IMGTYPE_BGR, 1, &image) != 0)
        return 0;
    VLImageInfo info{};
    uint8_t* pixels = nullptr;
    VLBase_GetImageInfo(image, &info);
    VLBase_GetImageData(image, &pixels);
    const uint32_t stride = (info.width * 3 + 3) & ~3u;
    std::vector<uint8_t> bmp(54 + static_cast<size_t>(stride) * info.height, 0);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&bmp[at], &value, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, info.width);
    put32(22, info.height);
    bmp[26] = 1;
    bmp[28] = 24;
    for (uint32_t y = 0; y < info.height; ++y)
        std::memcpy(&bmp[54 + static_cast<size_t>(info.height - 1 - y) * stride],
                    pixels + static_cast<size_t>(y) * info.widthStep, info.width * 3);
    VLBase_DestroyImage(image);
    int page = 0, side = 0;
    return vlsane_test_read_page_mark(bmp.data(), bmp.size(), &page, &side) == 0 ? page : 0;
}

// Every scan runs in private user folders, temporary folder and registry file.
class ScanChain : public PrivateFoldersTest {
protected:
    void SetUp() override { startWindowWithScanner(pagesPerScan(), {}); }

    // A new main window on the scanner as installed beside the program, with generated, numbered
    // pages; the 1-based pages in blankPages come out blank. The scanner reads its configuration
    // when the window opens it.
    // pageSettings go into the device's "pages" as they are (jamAfter, say); pagesPerMinute 0 scans
    // as fast as it can.
    void startWindowWithScanner(int pageCount, const QJsonArray& blankPages,
                                const QJsonObject& pageSettings = {}, int pagesPerMinute = 0) {
        window.reset();
        configureScanner(pageCount, blankPages, pageSettings, pagesPerMinute);
        startWindow();
    }
    // The scanner's configuration (read when a window opens it) and the registry entry that finds it.
    void configureScanner(int pageCount, const QJsonArray& blankPages, const QJsonObject& pageSettings,
                          int pagesPerMinute) {
        QFile installed(QStringLiteral(VL_PROGRAM_DIR "/vlsane.json"));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(installed.readAll()).object();
        QJsonArray devices = root["devices"].toArray();
        QJsonObject device = devices[0].toObject();
        QJsonObject pages = device["pages"].toObject();
        pages["folder"] = "";
        pages["count"] = pageCount;
        pages["blankPages"] = blankPages;
        for (auto it = pageSettings.begin(); it != pageSettings.end(); ++it)
            pages[it.key()] = it.value();
        device["pages"] = pages;
        device["deviceLog"] = "jam at page 7\n";
        for (auto it = deviceSettings.begin(); it != deviceSettings.end(); ++it)
            device[it.key()] = it.value();
        QJsonObject timing;
        timing["pagesPerMinute"] = pagesPerMinute;
        root["timing"] = timing;
        devices[0] = device;
        root["devices"] = devices;
        const QString config = QDir::tempPath() + "/vlsane.json";
        QFile out(config);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(root).toJson());
        out.close();
        qputenv("VLSANE_CONFIG", config.toUtf8());
        qputenv("VLVERSION_SERVER", "http://127.0.0.1:9");
        ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey("Software\\VORLAScan"),
                                              "DriverPath64", VL_PROGRAM_DIR));
    }
    void startWindow() {
        window = std::make_unique<MainWindow>("english");
        window->runDialog = [](QDialog* dialog) { return dialog->exec(); };
    }

    void TearDown() override { window.reset(); }
    virtual int pagesPerScan() const { return 4; }
    // Members of the device's configuration put in as they are (settingsUi, say).
    QJsonObject deviceSettings;

    int itemCount() const {
        int count = 0;
        count = window->pageList()->pages().count();
        return count;
    }
    QStringList items() const {
        QStringList paths;
        for (int i = 0; i < itemCount(); ++i) {
            QString path;
            path = window->pageList()->pages().fileName(i);
            paths << path;
        }
        return paths;
    }
    // Starts a scan through the action and waits until it has ended.
    bool scan(QAction* action, int expectedItems) {
        action->trigger();
        return pumpUntil(
            [&] { return itemCount() == expectedItems && !window->isScanning() && scanEnded(); });
    }
    // The end's question was asked (after a plain end, or below what the end has to tell).
    bool scanEnded() const {
        for (const auto& question : prompts.questions)
            if (question.text.endsWith("This scan is complete. Do you want to continue scanning?"))
                return true;
        return false;
    }

    // Lists count white pages written into the temporary folder through the open command.
    QStringList openWhitePages(int count) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            QImage image(40, 40, QImage::Format_RGB888);
            image.fill(Qt::white);
            files << QDir::tempPath() + QString("/listed-%1.png").arg(i);
            image.save(files.back());
        }
        prompts.openAnswers = files;
        window->form()->act_open->trigger();
        return files;
    }

    // Stores the scheme under name, lists it and makes it the current one.
    static void useScheme(const QString& name, const AquireIntoScheme& scheme) {
        writeAquireIntoScheme(name, scheme);
        appendSchemeName(name);
        setCurrentSchemeName(name);
    }
    // A scheme recognising every page into a PDF named "Ocr…" in the batch folder.
    static AquireIntoScheme recognisingScheme(const QString& folder) {
        AquireIntoScheme scheme = defaultAquireIntoScheme();
        scheme.aquireIntoPath = folder;
        scheme.format = 10; // text recognition into PDF
        scheme.namePrefix = "Ocr";
        return scheme;
    }

    // Text recognition through the real worker, in English alone (the small pages read quickly).
    void useRecogniser() {
        qputenv("VLIMGPROC_OCR_LANGUAGES", "eng");
        window->useOcrWorker(QStringLiteral(VL_PROGRAM_DIR "/VLOCR"));
    }

    FakeUserPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ScanChain, DefaultDeviceOpensAtStart) {
    ASSERT_NE(window->currentDevice(), nullptr);
    EXPECT_EQ(window->statusWidget()->statusText(), "Device VORLASCAN R700 is open");
    EXPECT_TRUE(window->form()->act_acquire->isEnabled());
    EXPECT_TRUE(window->scanIntoAction()->isEnabled());
}

TEST_F(ScanChain, FourPagesLandInTheCacheInOrderAndAreListedAsUnsaved) {
    prompts.answerYes = false; // no second scan
    ASSERT_TRUE(scan(window->form()->act_acquire, 4));
    const QStringList listed = items();
    const QString cache = getCachePath();
    for (int i = 0; i < listed.size(); ++i) {
        EXPECT_TRUE(isCachePage(listed[i], cache)) << listed[i].toStdString();
        EXPECT_TRUE(listed[i].endsWith(".jpg")) << "colour pages are JPEG";
        EXPECT_EQ(pageMarkOf(listed[i]), i + 1) << listed[i].toStdString();
    }
    pumpUntil([] { return false; }, 1500); // nothing late may restart the scanning state
    EXPECT_FALSE(window->isScanning());
    EXPECT_TRUE(window->form()->act_acquire->isEnabled());
}

TEST_F(ScanChain, SingleScanListsOnePage) {
    prompts.answerYes = false;
    ASSERT_TRUE(scan(window->form()->act_acquireSingle, 1));
    EXPECT_EQ(pageMarkOf(items()[0]), 1);
}

TEST_F(ScanChain, ContinuingTheScanAppendsTheNextBatch) {
    prompts.answerYes = true; // "continue scanning" once
    window->form()->act_acquire->trigger();
    ASSERT_TRUE(pumpUntil([&] { return itemCount() >= 4 && scanEnded(); }));
    prompts.answerYes = false;
    ASSERT_TRUE(pumpUntil([&] { return itemCount() == 8 && !window->isScanning(); }));
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(itemCount(), 8);
}

TEST_F(ScanChain, ScannerOfflineRefusesTheScanAndSaysSo) {
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R700"), 0);
    window->form()->act_acquire->trigger();
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(itemCount(), 0);
    EXPECT_FALSE(window->isScanning());
    EXPECT_TRUE(window->statusWidget()->statusIsError());
    EXPECT_NE(window->statusWidget()->statusText(), "Device VORLASCAN R700 is open");
    vlsane_test_plug("VORLASCAN R700");
}

// The reason the scanner gives for refusing a scan is named in red, and the next scan that starts clears it.
TEST_F(ScanChain, ARefusedScanNamesTheReasonUntilTheNextScanStarts) {
    prompts.answerYes = false;
    const struct {
        const char* reason;
        bool unplug;
        int driverStatus;
        const char* status;
    } cases[] = {
        {"offline", true, 0, "Device is offline"},
        {"busy", false, 0x113, "Scan could not start: the scanner is busy"},
        {"no paper", false, 7, "Scan could not start: there is no paper in the feeder"},
        {"jammed", false, 6, "Scan could not start: Failed"},
    };
    int expectedItems = 0;
    for (const auto& c : cases) {
        if (c.unplug) {
            ASSERT_EQ(vlsane_test_unplug("VORLASCAN R700"), 0);
        }
        if (c.driverStatus) {
            ASSERT_EQ(vlsane_test_set_status("startScan", c.driverStatus, 1), 0);
        }
        prompts.choiceAnswers = {1}; // with pages listed the scan asks first: keep them
        window->form()->act_acquire->trigger();
        EXPECT_EQ(window->statusWidget()->statusText(), c.status) << c.reason;
        EXPECT_TRUE(window->statusWidget()->statusIsError()) << c.reason;
        EXPECT_FALSE(window->isScanning()) << c.reason;
        if (c.unplug) vlsane_test_plug("VORLASCAN R700");

        prompts.choiceAnswers = {1};
        expectedItems += 1;
        ASSERT_TRUE(scan(window->form()->act_acquireSingle, expectedItems)) << c.reason;
        EXPECT_FALSE(window->statusWidget()->statusIsError()) << c.reason;
        EXPECT_EQ(window->statusWidget()->statusText(), "Device VORLASCAN R700 is open") << c.reason;
        prompts.questions.clear();
    }
}

// A scan asked for while the scanner's settings window is open says so, and scans nothing.
TEST_F(ScanChain, AScanWhileTheSettingsWindowIsOpenSaysSo) {
    QJsonObject settingsUi;
    settingsUi["show"] = true;
    settingsUi["window"] = false;
    settingsUi["action"] = "none";
    deviceSettings["settingsUi"] = settingsUi;
    startWindowWithScanner(pagesPerScan(), {});
    window->form()->act_scannerSettings->trigger();
    EXPECT_TRUE(prompts.shown.empty());
    for (QAction* scan : {window->form()->act_acquire, window->form()->act_acquireSingle}) {
        scan->trigger();
        EXPECT_EQ(window->statusWidget()->statusText(),
                  "Scan could not start: the scanner's settings window is open; close it first");
        EXPECT_TRUE(window->statusWidget()->statusIsError());
        EXPECT_FALSE(window->isScanning());
    }
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(ScanChain, SettingsOfAnOfflineScannerDropTheDevice) {
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R700"), 0);
    window->form()->act_scannerSettings->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "Prompt");
    EXPECT_EQ(prompts.shown[0].text, "Device is offline");
    EXPECT_EQ(window->currentDevice(), nullptr);
    EXPECT_EQ(window->statusWidget()->statusText(), "Please go to 'Menu Bar ->Scan' to select a device");
    EXPECT_FALSE(window->form()->act_acquire->isEnabled());
    EXPECT_TRUE(window->form()->act_selectDevice->isEnabled());
    vlsane_test_plug("VORLASCAN R700");
}

TEST_F(ScanChain, AboutShowsTheDeviceTexts) {
    window->form()->act_about->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    const QString body = prompts.shown[0].text;
    EXPECT_TRUE(body.contains("<p>Vendor: VORLA</p>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<a href=\"https://vorla.example\">https://vorla.example</p>"))
        << body.toStdString();
    EXPECT_TRUE(body.contains("1 Scanner Road"));
    EXPECT_TRUE(prompts.shown[0].title.startsWith("about "));
}

TEST_F(ScanChain, DeviceLogIsSavedAndOpenedAndACancelDoesNothing) {
    window->setSignedIn(true);
    ASSERT_TRUE(window->form()->act_device_log->isEnabled());
    prompts.saveAnswer.clear();
    vlsane_test_clear_journal();
    window->form()->act_device_log->trigger();
    window->form()->act_driver_log->trigger();
    EXPECT_TRUE(prompts.openedUrls.empty());
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(vlsane::testJournal().find("writeOptionString"), std::string::npos)
        << "nothing asked of the source: " << vlsane::testJournal();

    const QString target = QDir::tempPath() + "/device-log.txt";
    prompts.saveAnswer = target;
    window->form()->act_device_log->trigger();
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_EQ(prompts.openedUrls[0], QUrl::fromLocalFile(target));
    EXPECT_TRUE(QFile::exists(target));
}

// The log written under the filter's suffix is opened; an empty log and a file that cannot be written
// are told with the file's name, and nothing is opened for them.
TEST_F(ScanChain, AnEmptyOrUnwritableLogIsToldWithTheFilesName) {
    window->setSignedIn(true);
    const QString folder = QDir::tempPath() + "/logs/";
    ASSERT_TRUE(QDir().mkpath(folder));
    prompts.saveAnswer = folder + "devlog";
    window->form()->act_device_log->trigger();
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_EQ(prompts.openedUrls[0], QUrl::fromLocalFile(folder + "devlog.txt"));

    ASSERT_EQ(VLTwain_ClearDSDriverLog(window->currentDevice()->handle()), 0);
    prompts.saveAnswer = folder + "driver";
    window->form()->act_driver_log->trigger();
    prompts.saveAnswer = folder + "missing/devlog";
    window->form()->act_device_log->trigger();
    EXPECT_EQ(prompts.openedUrls.size(), 1u);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text,
              "The device returned an empty log; " + folder + "driver.txt holds nothing.");
    EXPECT_EQ(prompts.shown[1].text, "The log could not be written to " + folder + "missing/devlog.txt.");
}

// A name whose final file exists is asked about; Enter keeps the user's file and nothing is asked of
// the source.
TEST_F(ScanChain, EnterAtTheLogsReplaceQuestionKeepsTheUsersFile) {
    window->setSignedIn(true);
    const QString folder = QDir::tempPath() + "/user-logs/";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile notes(folder + "notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("the user's notes");
    notes.close();
    prompts.saveAnswer = folder + "notes";
    prompts.pressEnter = true;
    vlsane_test_clear_journal();
    window->form()->act_device_log->trigger();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.contains(folder + "notes.txt"))
        << prompts.questions[0].text.toStdString();
    EXPECT_TRUE(prompts.openedUrls.empty());
    EXPECT_TRUE(prompts.shown.empty());
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("the user's notes"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"notes.txt"});
    EXPECT_EQ(vlsane::testJournal().find("writeOptionString"), std::string::npos) << vlsane::testJournal();
}

TEST_F(ScanChain, ClosingWithYesRemovesOnlyTheProgramsCachePages) {
    prompts.answerYes = false;
    ASSERT_TRUE(scan(window->form()->act_acquire, 4));
    const QString cache = getCachePath();
    QFile own(cache + "notes.txt");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    const QStringList pages = items();

    prompts.buttonAnswers = {QMessageBox::Yes};
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    ASSERT_TRUE(event.isAccepted());
    EXPECT_EQ(prompts.questions.back().text,
              "There are pictures that have not been saved.\nAre you sure to close?");
    for (const QString& page : pages)
        EXPECT_FALSE(QFile::exists(page)) << page.toStdString();
    EXPECT_TRUE(QFile::exists(cache + "notes.txt")) << "a user's own file stays";
}

// Two copies share one cache folder: each scans four pages into it; one closes with Yes and removes
// only its own pages. The other copy's pages, a page an earlier, killed run left (named as a cache
// page is) and a user's file stay byte for byte; the other copy's own close then takes its pages, and
// the folder stays while anything is left in it.
TEST_F(ScanChain, ClosingOneOfTwoWindowsOnOneCacheFolderLeavesTheOtherWindowsPages) {
    prompts.answerYes = false;
    ASSERT_TRUE(scan(window->form()->act_acquire, 4));
    const QStringList firstPages = items();
    const QString cache = getCachePath();
    const QString leftOver = cache + "0123456789abcdef0123456789abcdef.jpg";
    const QString notes = cache + "notes.txt";
    for (const QString& planted : {leftOver, notes}) {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("planted: " + planted.toUtf8());
    }
    auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    std::map<QString, QByteArray> firstBytes;
    for (const QString& page : firstPages)
        firstBytes[page] = contents(page);

    // The second copy: a window of its own with the device to itself, as a second program has it.
    std::unique_ptr<MainWindow> first = std::move(window);
    first->closeDevice();
    window = std::make_unique<MainWindow>("english");
    window->runDialog = [](QDialog* dialog) { return dialog->exec(); };
    ASSERT_NE(window->currentDevice(), nullptr);
    prompts.questions.clear();
    ASSERT_TRUE(scan(window->form()->act_acquire, 4));
    const QStringList secondPages = items();
    for (const QString& page : secondPages)
        EXPECT_FALSE(firstPages.contains(page));

    prompts.buttonAnswers = {QMessageBox::Yes, QMessageBox::Yes};
    QCloseEvent closeSecond;
    QApplication::sendEvent(window.get(), &closeSecond);
    ASSERT_TRUE(closeSecond.isAccepted());
    for (const QString& page : secondPages)
        EXPECT_FALSE(QFile::exists(page)) << page.toStdString();
    for (const QString& page : firstPages)
        EXPECT_EQ(contents(page), firstBytes[page]) << "the other window's page " << page.toStdString();
    EXPECT_EQ(contents(leftOver), "planted: " + leftOver.toUtf8());
    EXPECT_EQ(contents(notes), "planted: " + notes.toUtf8());

    QCloseEvent closeFirst;
    QApplication::sendEvent(first.get(), &closeFirst);
    ASSERT_TRUE(closeFirst.isAccepted());
    for (const QString& page : firstPages)
        EXPECT_FALSE(QFile::exists(page)) << page.toStdString();
    EXPECT_EQ(contents(leftOver), "planted: " + leftOver.toUtf8());
    EXPECT_EQ(contents(notes), "planted: " + notes.toUtf8());
}

TEST_F(ScanChain, ClosingWithYesRemovesTheEmptyCacheFolderOnlyWhenItIsNamedCache) {
    struct Case {
        const char* folder;
        bool removed;
    } cases[] = {{"Cache", true}, {"PhotoCache", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString cache = QDir::tempPath() + "/" + c.folder + "/";
        setCfgString("save", "cachePath", cache);
        startWindowWithScanner(pagesPerScan(), {});
        prompts.answerYes = false;
        ASSERT_TRUE(scan(window->form()->act_acquire, 4));
        for (const QString& page : items())
            EXPECT_TRUE(page.startsWith(cache)) << page.toStdString();
        prompts.buttonAnswers = {QMessageBox::Yes};
        QCloseEvent event;
        QApplication::sendEvent(window.get(), &event);
        ASSERT_TRUE(event.isAccepted());
        EXPECT_EQ(QDir(cache).exists(), !c.removed);
        window.reset();
        prompts.questions.clear();
    }
}

TEST_F(ScanChain, ClosingWithoutTheQuestionKeepsTheCachePages) {
    prompts.answerYes = false;
    ASSERT_TRUE(scan(window->form()->act_acquire, 4));
    const QStringList pages = items();
    window->setClosePrompt(false); // as when the installer takes over
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    ASSERT_TRUE(event.isAccepted());
    for (const QString& page : pages)
        EXPECT_TRUE(QFile::exists(page)) << page.toStdString();
}

TEST_F(ScanChain, InsertedScanLandsAfterTheCurrentItem) {
    // Five listed files, the fifth (index 4) current.
    const QStringList files = openWhitePages(5);
    ASSERT_EQ(window->currentIndex(), 4);
    window->pageList()->setCurrItem(4);
    window->runDialog = [](QDialog* dialog) {
        auto* insert = qobject_cast<Dialog_InsertIndex*>(dialog);
        if (!insert) return int(QDialog::Rejected);
        insert->id = kInsertAfterCurrent;
        return int(QDialog::Accepted);
    };
    prompts.answerYes = false;
    ASSERT_TRUE(scan(window->form()->act_insertFromScanner, 9));
    const QStringList listed = items();
    EXPECT_EQ(listed.mid(0, 5), files);
    for (int i = 5; i < 9; ++i)
        EXPECT_EQ(pageMarkOf(listed[i]), i - 4) << "scanned page " << i - 4 << " at " << i;
}

// The page list shows exactly what the scan session announced: an insertion after the first of three
// listed files, of six pages whose first transfer fails and that jams after the fourth.
TEST_F(ScanChain, ThePageListShowsExactlyWhatTheSessionAnnounced) {
    startWindowWithScanner(6, {}, QJsonObject{{"jamAfter", 4}});
    const QStringList files = openWhitePages(3);
    window->pageList()->setCurrItem(0);
    std::vector<std::pair<QString, int>> announced;
    QObject::connect(window->scanSession(), &ScanSession::pageReady, window.get(),
                     [&](const QString& file, int position) { announced.emplace_back(file, position); });
    window->runDialog = [](QDialog* dialog) {
        auto* insert = qobject_cast<Dialog_InsertIndex*>(dialog);
        if (!insert) return int(QDialog::Rejected);
        insert->id = kInsertAfterCurrent;
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(vlsane_test_set_status("chunkAt", 1, 1), 0);
    prompts.answerYes = false;
    window->form()->act_insertFromScanner->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !window->isScanning() && !prompts.questions.empty(); }));

    // The list as the announcements make it from the files listed before.
    QStringList expected = files;
    for (const auto& page : announced) {
        if (page.second == -1)
            expected << page.first;
        else
            expected.insert(page.second, page.first);
    }
    EXPECT_EQ(items(), expected);
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[0].second, 1);
    EXPECT_EQ(announced[2].second, 3);
    std::vector<int> marks;
    for (const auto& page : announced)
        marks.push_back(pageMarkOf(page.first));
    EXPECT_EQ(marks, (std::vector<int>{2, 3, 4}));
}

TEST_F(ScanChain, ClosingWhileScanningIsRefused) {
    prompts.answerYes = false;
    window->form()->act_acquire->trigger();
    ASSERT_TRUE(pumpUntil([&] { return window->isScanning(); }));
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().text, "Device is Running!\nPlease finish scanning first.");
    pumpUntil([&] { return !window->isScanning() && scanEnded(); });
}

// The end of a scan says how it went: a page whose transfer failed is counted with the lost pages, a
// paper jam names the page after which it came; the status bar says the same in red.
struct EndCase {
    const char* name;
    int pages;
    QJsonObject pageSettings;
    const char* failingOperation; // of the simulated scanner, once: the first page's transfer fails
    std::vector<int> listedMarks;
    const char* endText;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class ScanEndChain : public ScanChain, public testing::WithParamInterface<EndCase> {};

TEST_P(ScanEndChain, TheEndSaysHowTheScanWentAndAsksToGoOn) {
    const EndCase& c = GetParam();
    startWindowWithScanner(c.pages, {}, c.pageSettings);
    if (c.failingOperation) {
        ASSERT_EQ(vlsane_test_set_status(c.failingOperation, 1, 1), 0);
    }
    prompts.answerYes = false;
    const QString question = QString::fromUtf8(c.endText) + "\nDo you want to continue scanning?";
    window->form()->act_acquire->trigger();
    ASSERT_TRUE(pumpUntil([&] {
        return !window->isScanning() &&
               std::any_of(prompts.questions.begin(), prompts.questions.end(),
                           [&](const FakeUserPrompts::Shown& shown) { return shown.text == question; });
    })) << window->statusWidget()->statusText().toStdString();
    std::vector<int> marks;
    for (const QString& file : items())
        marks.push_back(pageMarkOf(file));
    EXPECT_EQ(marks, c.listedMarks);
    EXPECT_FALSE(scanEnded()) << "not told as a clean end";
    EXPECT_EQ(window->statusWidget()->statusText(), QString::fromUtf8(c.endText).section('\n', 0, 0));
    EXPECT_TRUE(window->statusWidget()->statusIsError());
    EXPECT_TRUE(window->form()->act_acquire->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ScanEndChain,
    testing::Values(
        EndCase{"AChunkThatCannotBeReadLosesOnePage",
                4,
                {},
                "chunkAt",
                {2, 3, 4},
                "1 scanned page could not be saved: the transfer from the scanner failed (page 1)"},
        EndCase{"ImageParametersThatCannotBeReadLoseOnePage",
                4,
                {},
                "imageParams",
                {2, 3, 4},
                "1 scanned page could not be saved: the transfer from the scanner failed (page 1)"},
        EndCase{"APaperJamAfterPageFive",
                9,
                QJsonObject{{"jamAfter", 5}},
                nullptr,
                {1, 2, 3, 4, 5},
                "Paper jam after page 5: clear the jam, then continue."},
        EndCase{"AFailedTransferAndThenAJam",
                6,
                QJsonObject{{"jamAfter", 3}},
                "chunkAt",
                {2, 3},
                "Paper jam after page 3: clear the jam, then continue.\n"
                "1 scanned page could not be saved: the transfer from the scanner failed (page 1)"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(ScanChain, AJamThenContinueScansOnAndNamesTheDeviceAgain) {
    startWindowWithScanner(6, {}, QJsonObject{{"jamAfter", 2}});
    prompts.buttonAnswers = {
        QMessageBox::Yes}; // clear the jam, then continue: the same scan goes on; then stop
    prompts.answerYes = false;
    window->form()->act_acquire->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !window->isScanning() && prompts.questions.size() == 2; }));
    EXPECT_EQ(itemCount(), 4);
    EXPECT_EQ(prompts.questions[0].text,
              "Paper jam after page 2: clear the jam, then continue.\nDo you want to continue scanning?");
    EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.questions[1].text, prompts.questions[0].text)
        << "the pages of the next scan count anew";
}

TEST_F(ScanChain, AScannerUnpluggedMidScanIsToldAndNotCalledOpenAndScansAgainOncePluggedIn) {
    startWindowWithScanner(200, {}, {}, 120); // two pages a second: far from the last when unplugged
    prompts.answerYes = true;                 // would continue, were it asked
    window->form()->act_acquire->trigger();
    ASSERT_TRUE(pumpUntil([&] { return itemCount() >= 1; }));
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R700"), 0);
    ASSERT_TRUE(pumpUntil([&] { return !window->isScanning() && !prompts.shown.empty(); }));
    const int listed = itemCount();
    EXPECT_LT(listed, 200);
    const QString told = QString("The scanner was disconnected after page %1.").arg(listed);
    EXPECT_EQ(prompts.shown.back().text, told);
    EXPECT_EQ(prompts.shown.back().icon, QMessageBox::Warning);
    EXPECT_TRUE(prompts.questions.empty()) << "continuing cannot work: nothing is asked";
    EXPECT_EQ(window->statusWidget()->statusText(), told);
    EXPECT_TRUE(window->statusWidget()->statusIsError());
    for (int i = 0; i < listed; ++i)
        EXPECT_EQ(pageMarkOf(items()[i]), i + 1);

    // Plugged in again, the same device scans on.
    ASSERT_EQ(vlsane_test_plug("VORLASCAN R700"), 0);
    prompts.answerYes = false;
    prompts.choiceAnswers = {1}; // keep the pages
    window->form()->act_acquireSingle->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !window->isScanning() && scanEnded(); }));
    EXPECT_EQ(itemCount(), listed + 1);
    EXPECT_EQ(window->statusWidget()->statusText(), "Device VORLASCAN R700 is open");
}

// A scan runs from its command on: with the window too busy to see the device's start, a second scan
// command and closing are refused, and every page of the batch lands in the batch folder.
TEST_F(ScanChain, ASecondCommandAndACloseDuringAStartChangeNothingOfTheBatch) {
    startWindowWithScanner(6, {});
    const QString folder = QDir::tempPath() + "/batch/";
    AquireIntoScheme scheme = defaultAquireIntoScheme();
    scheme.aquireIntoPath = folder;
    useScheme("office", scheme);
    prompts.answerYes = false;

    window->scanIntoAction()->trigger();
    QThread::msleep(500); // the window is busy: the device's start waits in its queue
    EXPECT_TRUE(window->isScanning());
    EXPECT_FALSE(window->form()->act_acquire->isEnabled());
    for (const char* command :
         {"on_act_acquire_triggered", "on_act_acquireSingle_triggered", "on_AcquireInto2"})
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), command, Qt::DirectConnection)) << command;
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().text, "Device is Running!\nPlease finish scanning first.");
    EXPECT_FALSE(window->statusWidget()->statusIsError())
        << window->statusWidget()->statusText().toStdString();

    ASSERT_TRUE(pumpUntil([&] { return !window->isScanning() && scanEnded(); }));
    const QStringList listed = items();
    ASSERT_EQ(listed.size(), 6);
    for (int i = 0; i < listed.size(); ++i) {
        EXPECT_TRUE(listed[i].startsWith(folder)) << listed[i].toStdString();
        EXPECT_EQ(pageMarkOf(listed[i]), i + 1);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6);
    EXPECT_FALSE(QDir(getCachePath()).exists() && !QDir(getCachePath()).entryList(QDir::Files).isEmpty())
        << "no page went to the cache";
    EXPECT_EQ(window->statusWidget()->statusText(), "Device VORLASCAN R700 is open");
    EXPECT_EQ(std::count_if(prompts.questions.begin(), prompts.questions.end(),
                            [](const FakeUserPrompts::Shown& shown) {
                                return shown.text.contains("continue scanning");
                            }),
              1)
        << "one end, of the one scan";
}

// Every file under a folder, relative to it, sorted.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pageCountOf(const QString& file) {
    VLImgFmtReader reader = nullptr;
    if (VLImgFmt_OpenImageReader(file.toUtf8().constData(), 0, &reader) != 0) return 0;
    uint32_t count = 0;
    VLImgFmt_GetImagePageCount(reader, &count);
    VLImgFmt_CloseImageReader(reader);
    return static_cast<int>(count);
}

bool isSearchablePdf(const QString& file) {
    QFile pdf(file);
    return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-" && pdf.readAll().contains("/Font");
}

// A batch scan through the tool bar's scan-into action under a scheme written to config.ini.
struct BatchCase {
    const char* name;
    int pages;
    std::vector<int> blankPages; // 1-based
    // The scheme's own fields; the folder is the test's.
    std::function<void(AquireIntoScheme&)> scheme;
    // Listed files, relative to the batch folder, in scan order, with their page counts.
    std::vector<std::pair<const char*, int>> expected;
    bool recognised;
    // The scanned page that the first written page is, and how far apart written pages lie.
    int firstPage = 1;
    int pageStep = 1;
};

std::ostream& operator<<(std::ostream& out, const BatchCase& c) {
    return out << c.name;
}

const BatchCase kBatchCases[] = {
    {"BlankPagesOpenNumberedSubFolders",
     6,
     {1, 3, 4},
     [](AquireIntoScheme& s) {
         s.namePrefix = "Letter";
         s.startIndex = 7;
         s.digitIndex = 3; // four digits
         s.format = 0;     // JPG
         s.subFolderByBlank = true;
     },
     {{"batch0/Letter0007.jpg", 1},
      {"batch1/Letter0008.jpg", 1},
      {"batch1/Letter0009.jpg", 1},
      {"batch1/Letter0010.jpg", 1},
      {"batch2/Letter0011.jpg", 1},
      {"batch2/Letter0012.jpg", 1}},
     false},
    {"MultiPageTiffClosesAfterEveryTwoPages",
     5,
     {},
     [](AquireIntoScheme& s) {
         s.namePrefix = "Tif";
         s.digitIndex = 1; // two digits
         s.format = 6;     // TIF
         s.multiFile = true;
         s.multiCustom = true;
         s.multiPages = 2;
         s.subFolderByBlank = true; // not for multi-page files
     },
     {{"Tif01.tif", 2}, {"Tif02.tif", 2}, {"Tif03.tif", 1}},
     false},
    {"RecognitionWritesOneSearchablePdfPerPage",
     2,
     {},
     [](AquireIntoScheme& s) {
         s.namePrefix = "Ocr";
         s.format = 10; // text recognition into PDF
     },
     {{"Ocr001.pdf", 1}, {"Ocr002.pdf", 1}},
     true},
    {"RecognitionOfAMultiPageBatchWritesOneSearchablePdf",
     3,
     {},
     [](AquireIntoScheme& s) {
         s.namePrefix = "Ocr";
         s.format = 10; // text recognition into PDF
         s.multiFile = true;
     },
     {{"Ocr001.pdf", 3}},
     true},
    {"OddPagesOnlyGoIntoTheColourFolder",
     4,
     {},
     [](AquireIntoScheme& s) {
         s.digitIndex = 0; // one digit
         s.evenOdd = 1;    // odd pages only
         s.subFolderByColor = true;
     },
     {{"rgb/VLScan1.jpg", 1}, {"rgb/VLScan2.jpg", 1}},
     false,
     1,
     2},
};

class BatchScanChain : public ScanChain, public testing::WithParamInterface<BatchCase> {};

TEST_P(BatchScanChain, EveryPageLandsInTheBatchFolderUnderTheSchemesNames) {
    const BatchCase& c = GetParam();
    startWindowWithScanner(c.pages, [&] {
        QJsonArray blank;
        for (int page : c.blankPages)
            blank.append(page);
        return blank;
    }());
    if (c.recognised) useRecogniser();
    const QString folder = QDir::tempPath() + "/batch/";
    AquireIntoScheme scheme = defaultAquireIntoScheme();
    scheme.aquireIntoPath = folder;
    c.scheme(scheme);
    useScheme("office", scheme);

    prompts.answerYes = false; // no second scan
    const int listedFiles = static_cast<int>(c.expected.size());
    window->scanIntoAction()->trigger();
    ASSERT_TRUE(
        pumpUntil([&] { return itemCount() == listedFiles && !window->isScanning() && scanEnded(); }, 240000))
        << itemCount() << " listed; status: " << window->statusWidget()->statusText().toStdString()
        << "; boxes: " << prompts.shownTexts().join(" | ").toStdString();

    QStringList expectedFiles;
    for (const auto& [file, pages] : c.expected)
        expectedFiles << folder + file;
    EXPECT_EQ(items(), expectedFiles);
    if (c.recognised) {
        for (const auto& [file, pages] : c.expected) {
            EXPECT_TRUE(pumpUntil([&] { return isSearchablePdf(folder + file); }, 240000)) << file;
            EXPECT_EQ(pageCountOf(folder + file), pages) << file;
        }
    } else {
        int page = c.firstPage;
        for (const auto& [file, pages] : c.expected) {
            EXPECT_EQ(pageCountOf(folder + file), pages) << file;
            const bool blank =
                std::find(c.blankPages.begin(), c.blankPages.end(), page) != c.blankPages.end();
            if (pages == 1) {
                EXPECT_EQ(pageMarkOf(folder + file), blank ? 0 : page) << file;
            }
            page += pages * c.pageStep;
        }
    }
    QStringList relative;
    for (const auto& [file, pages] : c.expected)
        relative << file;
    relative.sort();
    EXPECT_EQ(filesUnder(folder), relative) << "nothing else is written";
}

INSTANTIATE_TEST_SUITE_P(Schemes, BatchScanChain, testing::ValuesIn(kBatchCases),
                         [](const testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

TEST_F(ScanChain, OkAndScanInTheBatchDialogScansUnderWhatTheDialogShows) {
    const QString folder = QDir::tempPath() + "/typed/";
    window->runDialog = [&](QDialog* dialog) {
        auto* batch = qobject_cast<Dialog_AquireInto*>(dialog);
        if (!batch) return int(QDialog::Rejected);
        batch->findChild<QLineEdit*>("lineEdit_directory")->setText(folder);
        batch->findChild<QLineEdit*>("lineEdit_fileName")->setText("Typed");
        batch->findChild<QPushButton*>("pushButton_okAndScan")->click();
        return batch->result();
    };
    prompts.answerYes = false;
    ASSERT_TRUE(scan(window->form()->act_acquireInto, 4));
    const QStringList expected = {folder + "Typed001.jpg", folder + "Typed002.jpg", folder + "Typed003.jpg",
                                  folder + "Typed004.jpg"};
    EXPECT_EQ(items(), expected);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(pageMarkOf(expected[i]), i + 1) << expected[i].toStdString();
}

TEST_F(ScanChain, ARecognisedBatchContinuedWhileItsWorkersRunRecognisesEveryPage) {
    startWindowWithScanner(2, {});
    useRecogniser();
    const QString folder = QDir::tempPath() + "/batch/";
    useScheme("ocr", recognisingScheme(folder));

    prompts.answerYes = true; // the second batch starts at once, the first one's workers may still run
    window->scanIntoAction()->trigger();
    ASSERT_TRUE(pumpUntil([&] { return itemCount() >= 2 && scanEnded(); }, 120000));
    prompts.answerYes = false;
    ASSERT_TRUE(pumpUntil(
        [&] { return itemCount() == 4 && !window->isScanning() && prompts.questions.size() == 2; }, 120000))
        << itemCount() << " listed; boxes: " << prompts.shownTexts().join(" | ").toStdString();
    const QStringList expected = {folder + "Ocr001.pdf", folder + "Ocr002.pdf", folder + "Ocr003.pdf",
                                  folder + "Ocr004.pdf"};
    EXPECT_EQ(items(), expected);
    for (const QString& file : expected)
        EXPECT_TRUE(pumpUntil([&] { return isSearchablePdf(file); }, 240000)) << file.toStdString();
    EXPECT_EQ(filesUnder(folder), (QStringList{"Ocr001.pdf", "Ocr002.pdf", "Ocr003.pdf", "Ocr004.pdf"}));
}

// A recogniser that fails on one file and is killed on the other, under each recognition format.
// Once both have ended, the status bar names both files in red and says what became of each: a PDF
// or OFD of the scanned pages without text under the same name. The user's files beside them stay as
// they were.
struct UnrecognisedCase {
    const char* name;
    int format;
    const char* suffix;
    // What each of the two files is afterwards, and the note on it ("%1" the file's name).
    const char* keptAs[2];
    const char* note;
};

std::ostream& operator<<(std::ostream& out, const UnrecognisedCase& c) {
    return out << c.name;
}

class UnrecognisedScanChain : public ScanChain, public testing::WithParamInterface<UnrecognisedCase> {};

// The pages a reader of its own finds (pdfinfo once qpdf's check passes, tiffinfo); -1 when it
// cannot read the file.
int independentPages(const QString& file) {
    const std::string path = file.toStdString();
    return file.endsWith(QLatin1String(".pdf")) ? vl::testing::pdfPages(path) : vl::testing::tiffPages(path);
}

TEST_P(UnrecognisedScanChain, FilesTheRecogniserFailedOnAreWhatTheirNamesSay) {
    const UnrecognisedCase& c = GetParam();
    startWindowWithScanner(2, {});
    const QString worker = QDir::tempPath() + "/failing-worker.sh";
    {
        QFile script(worker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "case \"$1\" in *001.*) exit 255 ;; esac\n"
                     "kill -9 $$\n");
    }
    QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window->useOcrWorker(worker);
    const QString folder = QDir::tempPath() + "/batch/";
    AquireIntoScheme scheme = recognisingScheme(folder);
    scheme.format = c.format;
    useScheme("ocr", scheme);
    // The user's own files: the name a renamed file would take first, and a numbered neighbour.
    const QByteArray planted("the user's own TIFF\0\xff", 21);
    QDir().mkpath(folder);
    for (const char* name : {"Ocr001.tif", "Ocr003.pdf"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(planted);
    }

    prompts.answerYes = false;
    window->scanIntoAction()->trigger();
    ASSERT_TRUE(pumpUntil([&] { return itemCount() == 2 && !window->isScanning() && scanEnded(); }));
    const QStringList scanned = {folder + "Ocr001." + c.suffix, folder + "Ocr002." + c.suffix};
    const QStringList kept = {folder + c.keptAs[0], folder + c.keptAs[1]};
    const QString note = QString::fromUtf8(c.note);
    const QString first = note.arg("Ocr001." + QString(c.suffix), QString(c.keptAs[0]));
    const QString second = note.arg("Ocr002." + QString(c.suffix), QString(c.keptAs[1]));
    ASSERT_TRUE(pumpUntil([&] {
        const QString status = window->statusWidget()->statusText();
        return status == "Text recognition failed for 2 scanned files: " + first + "; " + second ||
               status == "Text recognition failed for 2 scanned files: " + second + "; " + first;
    })) << window->statusWidget()->statusText().toStdString();
    EXPECT_TRUE(window->statusWidget()->statusIsError());
    // The files are named in a warning box too: in the end's question when known by then, else in a
    // box of their own; once either way.
    const auto toldInBoxes = [&] {
        int told = 0;
        for (const auto* boxes : {&prompts.questions, &prompts.shown})
            for (const auto& box : *boxes)
                if (box.text.contains("Text recognition failed for 2 scanned files: ")) {
                    EXPECT_EQ(box.icon, QMessageBox::Warning) << box.text.toStdString();
                    EXPECT_TRUE(box.text.contains(first) && box.text.contains(second))
                        << box.text.toStdString();
                    ++told;
                }
        return told;
    };
    EXPECT_TRUE(pumpUntil([&] { return toldInBoxes() > 0; }));
    EXPECT_EQ(toldInBoxes(), 1);
    EXPECT_TRUE(pumpUntil([&] { return items() == kept; })) << items().join(", ").toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pageMarkOf(kept[i]), i + 1) << kept[i].toStdString();
        EXPECT_EQ(pageCountOf(kept[i]), 1) << kept[i].toStdString();
        if (kept[i].endsWith(".pdf") || kept[i].endsWith(".tif")) {
            EXPECT_EQ(independentPages(kept[i]), 1) << kept[i].toStdString();
        }
        if (kept[i].endsWith(".ofd")) {
            EXPECT_TRUE(readFile(kept[i]).startsWith("PK")) << "an OFD package";
        }
    }
    QStringList expected = {"Ocr001.tif", "Ocr003.pdf"};
    for (const QString& file : kept)
        if (!expected.contains(QFileInfo(file).fileName())) expected << QFileInfo(file).fileName();
    expected.sort();
    EXPECT_EQ(filesUnder(folder), expected);
    EXPECT_EQ(readFile(folder + "Ocr001.tif"), planted);
    EXPECT_EQ(readFile(folder + "Ocr003.pdf"), planted);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, UnrecognisedScanChain,
    testing::Values(
        UnrecognisedCase{
            "Pdf", 10, "pdf", {"Ocr001.pdf", "Ocr002.pdf"}, "%1 holds the scanned pages without text"},
        UnrecognisedCase{
            "Ofd", 11, "ofd", {"Ocr001.ofd", "Ocr002.ofd"}, "%1 holds the scanned pages without text"}),
    [](const testing::TestParamInfo<UnrecognisedCase>& info) { return info.param.name; });

// The width and height of a page file; empty when it cannot be read.
QSize pageSizeOf(const QString& file) {
    VLImage image = nullptr;
    if (VLImgFmt_LoadImage(file.toUtf8().constData(), 0, nullptr, VLBASE_IMGTYPE_BGR, 1, &image) != 0)
        return {};
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    VLBase_DestroyImage(image);
    return QSize(static_cast<int>(info.width), static_cast<int>(info.height));
}

// The shown page of an OCR->PDF batch whose recognition fails while it is shown and whose document
// cannot be written: recognition moves the file (the scanned pages, a TIFF) to the first free ".tif"
// name beside it (the user's own "Ocr001.tif" is there) and reports the move, as its queue does. The
// page shown follows the file, and an edit made afterwards is saved to the new name. Nothing is written
// under the old name, and the user's files stay as they were.
TEST_F(ScanChain, AShownPageThatRecognitionRenamesIsSavedUnderItsNewName) {
    startWindowWithScanner(1, {});
    const QString gate = QDir::tempPath() + "/gate/";
    QDir().mkpath(gate);
    const QString worker = gate + "worker.sh";
    {
        QFile script(worker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Holds the recognition until released (or a minute has passed), then fails.
        script.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     ": > \"$dir/started\"\n"
                     "n=0\n"
                     "while [ ! -e \"$dir/go\" ]; do\n"
                     "    n=$((n + 1)); [ $n -gt 3000 ] && exit 1; sleep 0.02\n"
                     "done\n"
                     "exit 255\n");
    }
    QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window->useOcrWorker(worker);
    const QString folder = QDir::tempPath() + "/batch/";
    useScheme("ocr", recognisingScheme(folder));
    const QByteArray planted("the user's own TIFF\0\xff", 21);
    QDir().mkpath(folder);
    // The user's file of the name a moved file would take first, and one of our temporaries' pattern.
    for (const char* name : {"Ocr001.tif", ".Ocr001 (1).0badf00d.tif"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(planted);
    }
    if (window->form()->act_autoSave->isChecked()) window->form()->act_autoSave->trigger();

    prompts.answerYes = false;
    window->scanIntoAction()->trigger();
    ASSERT_TRUE(pumpUntil([&] { return itemCount() == 1 && !window->isScanning() && scanEnded(); }));
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(gate + "started"); }));
    const QString scannedName = folder + "Ocr001.pdf";
    window->pageList()->setCurrItem(0);
    ASSERT_EQ(window->currentFilePath(), scannedName);
    const QSize scanned = pageSizeOf(scannedName);
    ASSERT_FALSE(scanned.isEmpty());

    // Recognition gives the file up and cannot write its document: its queue moves the file to the
    // first free ".tif" name and reports the move.
    const QString renamed = folder + "Ocr001 (1).tif";
    ASSERT_TRUE(QFile::rename(scannedName, renamed));
    emit const_cast<ScanSession*>(window->scanSession())->recognition().fileRenamed(scannedName, renamed);
    ASSERT_TRUE(pumpUntil([&] { return items() == QStringList{renamed}; }))
        << items().join(", ").toStdString();
    EXPECT_EQ(window->currentFilePath(), renamed) << "the shown page follows its file";

    window->form()->act_90Right->trigger();
    ASSERT_TRUE(window->isPageModified());
    prompts.answerYes = true;
    window->form()->act_save->trigger();
    EXPECT_FALSE(window->isPageModified());
    EXPECT_EQ(pageSizeOf(renamed), scanned.transposed()) << "the turned page, under the new name";
    // The worker ends; its file is gone from under its old name, so nothing more is moved.
    QFile(gate + "go").open(QIODevice::WriteOnly);
    EXPECT_TRUE(pumpUntil([&] { return OcrQueue::runningWorkers() == 0; }));
    EXPECT_EQ(filesUnder(folder), (QStringList{"Ocr001 (1).tif", "Ocr001.tif"}))
        << "nothing under the old name";
    EXPECT_EQ(readFile(folder + "Ocr001.tif"), planted);
    EXPECT_EQ(readFile(folder + ".Ocr001 (1).0badf00d.tif"), planted);
    EXPECT_EQ(items(), QStringList{renamed});
}

// A page of an OCR->PDF batch edited with auto-save on, its worker a stand-in that waits to be
// released and then replaces the file with its document (unconditionally, as a careless worker
// would). Edited while the worker runs, the window shows the waiting box and writes nothing until
// the worker has ended; edited after the worker replaced the file, the window finds a document and
// leaves it. Either way the file ends as the worker's document, byte for byte, and the edit stays.
TEST_F(ScanChain, APageInRecognitionIsWrittenOnlyAfterItsWorkerAndNeverOverItsDocument) {
    for (const bool workerFirst : {false, true}) {
        SCOPED_TRACE(workerFirst ? "the worker ends before the edit" : "the edit while the worker runs");
        startWindowWithScanner(2, {});
        prompts.questions.clear();
        const QString gate = QDir::tempPath() + (workerFirst ? "/gate-after/" : "/gate-during/");
        QDir().mkpath(gate);
        const QString document = gate + "recognised.pdf";
        ASSERT_TRUE(QFile::copy(QStringLiteral(VL_PROGRAM_DIR "/VorlaScan_App_Help_manual.pdf"), document));
        const QString worker = gate + "worker.sh";
        {
            QFile script(worker);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n"
                         "f=\"${1#-filePath=}\"\n"
                         "dir=$(dirname \"$0\")\n"
                         "name=$(basename \"$f\")\n"
                         ": > \"$dir/$name.started\"\n"
                         // Released by the test, or gone after a minute whatever happens.
                         "n=0\n"
                         "while [ ! -e \"$dir/$name.go\" ]; do\n"
                         "    n=$((n + 1)); [ $n -gt 3000 ] && exit 1; sleep 0.02\n"
                         "done\n"
                         "cp \"$dir/recognised.pdf\" \"$f.part\" && mv \"$f.part\" \"$f\"\n");
        }
        QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        window->useOcrWorker(worker);
        const QString folder = QDir::tempPath() + (workerFirst ? "/batch-after/" : "/batch-during/");
        useScheme(workerFirst ? "ocr-after" : "ocr-during", recognisingScheme(folder));
        prompts.answerYes = false;
        window->scanIntoAction()->trigger();
        ASSERT_TRUE(pumpUntil([&] { return itemCount() == 2 && !window->isScanning() && scanEnded(); }));
        const QString page = folder + "Ocr002.pdf";
        ASSERT_TRUE(pumpUntil([&] {
            return QFile::exists(gate + "Ocr001.pdf.started") && QFile::exists(gate + "Ocr002.pdf.started");
        }));
        const auto bytes = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray scanned = bytes(page);
        const auto release = [&](const char* name) {
            QFile go(gate + name + ".go");
            ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        };
        release("Ocr001.pdf");
        if (workerFirst) {
            release("Ocr002.pdf");
            ASSERT_TRUE(pumpUntil([&] { return OcrQueue::runningWorkers() == 0; }));
            ASSERT_EQ(bytes(page), bytes(document));
        }

        int waitingBoxes = 0;
        window->runDialog = [&](QDialog* dialog) {
            if (!qobject_cast<Dialog_WaitingOcr*>(dialog)) return int(QDialog::Rejected);
            ++waitingBoxes;
            EXPECT_EQ(bytes(page), scanned) << "nothing is written while the worker runs";
            release("Ocr002.pdf");
            return dialog->exec(); // ends when the worker has
        };
        window->pageList()->setCurrItem(1);
        ASSERT_EQ(window->currentFilePath(), page);
        if (!window->form()->act_autoSave->isChecked()) window->form()->act_autoSave->trigger();
        window->form()->act_90Right->trigger();

        EXPECT_EQ(waitingBoxes, workerFirst ? 0 : 1);
        EXPECT_EQ(bytes(page), bytes(document)) << "the worker's document, byte for byte";
        EXPECT_TRUE(window->isPageModified()) << "the turn stays for Save As";
        EXPECT_EQ(window->statusWidget()->statusText(),
                  page + " is a document: the edited page is not saved automatically; save it with Save As");
        release("Ocr002.pdf"); // had the window not waited, its worker would still wait
        EXPECT_TRUE(pumpUntil([&] { return OcrQueue::runningWorkers() == 0; }));
        EXPECT_EQ(filesUnder(folder), (QStringList{"Ocr001.pdf", "Ocr002.pdf"}));
        window.reset();
    }
}

// A recognition worker that never ends: the save of its page waits in the recognition box, whose
// Cancel abandons the save (the file keeps its bytes, the edit stays); a second wait is no modal box,
// so the window's close still comes, asks its usual question and ends the wait.
TEST_F(ScanChain, AWorkerThatNeverEndsTrapsNeitherTheSaveNorTheWindowsClose) {
    startWindowWithScanner(1, {});
    window->show();
    const QString gate = QDir::tempPath() + "/gate-hung/";
    QDir().mkpath(gate);
    const QString worker = gate + "worker.sh";
    {
        QFile script(worker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Notes its process (the test ends it), then waits for good.
        script.write("#!/bin/sh\n"
                     "echo $$ > \"$(dirname \"$0\")/worker.pid\"\n"
                     "exec sleep 600\n");
    }
    QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window->useOcrWorker(worker);
    const QString folder = QDir::tempPath() + "/batch-hung/";
    useScheme("ocr-hung", recognisingScheme(folder));
    prompts.answerYes = false;
    window->scanIntoAction()->trigger();
    ASSERT_TRUE(pumpUntil([&] { return itemCount() == 1 && !window->isScanning() && scanEnded(); }));
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(gate + "worker.pid"); }));
    const QString page = folder + "Ocr001.pdf";
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray scanned = bytes(page);
    window->pageList()->setCurrItem(0);
    ASSERT_EQ(window->currentFilePath(), page);
    if (window->form()->act_autoSave->isChecked()) window->form()->act_autoSave->trigger();
    window->form()->act_90Right->trigger();
    ASSERT_TRUE(window->isPageModified());

    int waits = 0;
    bool modalWhileWaiting = true;
    std::function<void(Dialog_WaitingOcr*)> whileWaiting = [](Dialog_WaitingOcr* box) {
        box->findChild<QPushButton*>("pushButton_cancel")->click();
    };
    window->runDialog = [&](QDialog* dialog) {
        auto* box = qobject_cast<Dialog_WaitingOcr*>(dialog);
        if (!box) return int(QDialog::Rejected);
        ++waits;
        QTimer::singleShot(50, box, [&, box] {
            modalWhileWaiting = QApplication::activeModalWidget() != nullptr;
            whileWaiting(box);
        });
        return dialog->exec();
    };
    prompts.questions.clear();
    window->form()->act_save->trigger();
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(modalWhileWaiting) << "nothing blocks the window's close";
    EXPECT_EQ(bytes(page), scanned) << "Cancel wrote nothing";
    EXPECT_TRUE(window->isPageModified()) << "the edit stays unsaved";
    EXPECT_TRUE(window->isVisible());

    // The close of the window, as the window manager sends it, while the box waits.
    whileWaiting = [&](Dialog_WaitingOcr*) {
        QCloseEvent close;
        QApplication::sendEvent(window->windowHandle(), &close);
    };
    prompts.answerYes = true;
    window->form()->act_save->trigger();
    EXPECT_EQ(waits, 2);
    ASSERT_FALSE(prompts.questions.empty());
    EXPECT_EQ(prompts.questions.back().text,
              "There are pictures that have not been saved.\nAre you sure to close?");
    EXPECT_FALSE(window->isVisible()) << "closed";
    EXPECT_EQ(bytes(page), scanned) << "the save the close abandoned wrote nothing";

    const pid_t pid = static_cast<pid_t>(bytes(gate + "worker.pid").trimmed().toInt());
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(pumpUntil([&] { return OcrQueue::runningWorkers() == 0; }));
    window.reset();
}

// An insertion scan of four pages into three listed files with the second one current, the place
// chosen in the insertion dialog as a user does.
struct InsertCase {
    int choice;
    const char* button;
    int firstScannedAt;
};

std::ostream& operator<<(std::ostream& out, const InsertCase& c) {
    return out << c.button;
}

class InsertionScanChain : public ScanChain, public testing::WithParamInterface<InsertCase> {};

TEST_P(InsertionScanChain, ScannedPagesGoWhereTheDialogSays) {
    const InsertCase& c = GetParam();
    const QStringList files = openWhitePages(3);
    window->pageList()->setCurrItem(1);
    ASSERT_EQ(window->currentIndex(), 1);
    bool asked = false;
    window->runDialog = [&](QDialog* dialog) {
        auto* insert = qobject_cast<Dialog_InsertIndex*>(dialog);
        if (!insert) return int(QDialog::Rejected);
        asked = true;
        insert->findChild<QRadioButton*>(c.button)->click();
        insert->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return insert->result();
    };
    prompts.answerYes = false;
    ASSERT_TRUE(scan(window->form()->act_insertFromScanner, 7));
    EXPECT_TRUE(asked);
    EXPECT_EQ(getCfgInt("insertScan", "insertType", -1), c.choice);

    const QStringList listed = items();
    QStringList listedFiles;
    for (int i = 0; i < listed.size(); ++i) {
        if (i >= c.firstScannedAt && i < c.firstScannedAt + 4) {
            EXPECT_EQ(pageMarkOf(listed[i]), i - c.firstScannedAt + 1) << "item " << i;
        } else {
            listedFiles << listed[i];
        }
    }
    EXPECT_EQ(listedFiles, files) << "the listed files keep their order around the scanned pages";
    ASSERT_GE(window->currentIndex(), 0);
    EXPECT_EQ(listed[window->currentIndex()], window->currentFilePath())
        << "the current item is still the one the window shows";
}

INSTANTIATE_TEST_SUITE_P(Positions, InsertionScanChain,
                         testing::Values(InsertCase{kInsertBeforeFirst, "rbtn_first", 0},
                                         InsertCase{kInsertBeforeCurrent, "rbtn_beforeCurr", 1},
                                         InsertCase{kInsertAfterCurrent, "rbtn_afterCurr", 2},
                                         InsertCase{kInsertAfterLast, "rbtn_last", 3}),
                         [](const testing::TestParamInfo<InsertCase>& info) {
                             return std::string(info.param.button + 5);
                         });

// The user's own files in a batch folder: a numbered neighbour of the batch's names and a hidden file
// with the name a batch's journal starts with.
const std::vector<std::pair<QString, QByteArray>> kPlanted = {
    {"VLScan002", QByteArray("the user's numbered file\0\xff", 26)},
    {".VLScan001", QByteArray("the user's hidden file")},
    {"notes.txt", QByteArray("the user's notes")},
};

QString plantedName(const QString& name, const QString& suffix) {
    return name.contains('.', Qt::CaseSensitive) && !name.startsWith('.') ? name : name + "." + suffix;
}

void plantUserFiles(const QString& folder, const QString& suffix) {
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : kPlanted) {
        QFile file(folder + plantedName(name, suffix));
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    }
}

bool userFilesIntact(const QString& folder, const QString& suffix) {
    for (const auto& [name, bytes] : kPlanted)
        if (readFile(folder + plantedName(name, suffix)) != bytes) return false;
    return true;
}

// Everything under the folder, hidden entries and folders included.
QStringList everythingUnder(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Scans that do not end well: no window until the test has set up what it needs (a small file
// system of its own, or a child process to kill).
class InterruptedBatchChain : public ScanChain, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {}
    void TearDown() override {
        BatchFileSink::beforePageForTests().set(nullptr);
        ScanChain::TearDown();
    }

    // A multi-page scheme into the folder: TIFF or PDF, pagesPerFile pages a file (0: the whole scan).
    static AquireIntoScheme multiPageScheme(const QString& folder, const QString& suffix, int pagesPerFile) {
        AquireIntoScheme scheme = defaultAquireIntoScheme();
        scheme.aquireIntoPath = folder;
        scheme.namePrefix = "VLScan";
        scheme.digitIndex = 2; // three digits
        scheme.format = suffix == "pdf" ? 7 : 6;
        scheme.multiFile = true;
        scheme.multiCustom = pagesPerFile > 0;
        scheme.multiPages = pagesPerFile > 0 ? pagesPerFile : 1;
        return scheme;
    }
};

// Six sheets into files of three pages while the batch folder's disk is full from page 2 until
// page 3 (a small file system of the test's own, filled and freed as those pages come): page 2 is
// lost and the end says so with its reason, and which pages each file holds; page 1 is its own file, made
// once there was room again, pages 3 to 5 and page 6 make the next files, past the user's numbered file;
// nothing else is left.
TEST_P(InterruptedBatchChain, ADiskFullForAMomentLosesOnlyThePageThatDidNotFit) {
    const QString suffix = GetParam();
    const QString folder = QDir::tempPath() + "/full/";
    QDir().mkpath(folder);
    const int result = vl::testing::runOnSmallFileSystem(folder.toStdString(), 64 << 20, [&]() -> int {
        // The child ends with the piece: its window (and the window's threads) go first.
        struct WindowGoesFirst {
            std::unique_ptr<MainWindow>& window;
            ~WindowGoesFirst() { window.reset(); }
        } windowGoesFirst{window};
        plantUserFiles(folder, suffix);
        useScheme("full", multiPageScheme(folder, suffix, 3));
        startWindowWithScanner(6, {});
        const std::function<void(int)> fillAtPage2 = [&](int page) {
            if (page == 2) vl::testing::fillFileSystem(folder.toStdString(), "filler", 0);
            if (page == 3) QFile::remove(folder + "filler");
        };
        BatchFileSink::beforePageForTests().set(&fillAtPage2);
        prompts.answerYes = true; // scanning onto a disk of less than 1 GB
        window->scanIntoAction()->trigger();
        prompts.answerYes = false; // no second scan
        const QStringList expected = {folder + "VLScan001." + suffix, folder + "VLScan003." + suffix,
                                      folder + "VLScan004." + suffix};
        const bool ended = pumpUntil([&] {
            return itemCount() == 3 && !window->isScanning() &&
                   window->statusWidget()->statusText().contains("could not be saved");
        });
        const QString status = window->statusWidget()->statusText();
        std::fprintf(stderr, "listed: %s\nstatus: %s\n", items().join(", ").toUtf8().constData(),
                     status.toUtf8().constData());
        if (!ended) return 10;
        if (items() != expected) return 11;
        if (status != "1 scanned page could not be saved: Not enough disk space (page 2)" ||
            !window->statusWidget()->statusIsError())
            return 12;
        // The end's box says which pages are where, and asks to go on.
        const QString told = "1 scanned page could not be saved: Not enough disk space (page 2)\n"
                             "Page 1 was saved in " +
                             expected[0] +
                             "\n"
                             "Pages 3-5 were saved in " +
                             expected[1] +
                             "\n"
                             "Page 6 was saved in " +
                             expected[2] +
                             "\n"
                             "Do you want to continue scanning?";
        if (prompts.questions.empty() || prompts.questions.back().text != told ||
            prompts.questions.back().icon != QMessageBox::Warning) {
            std::fprintf(stderr, "asked: %s\n",
                         prompts.questions.empty() ? "" : prompts.questions.back().text.toUtf8().constData());
            return 13;
        }
        const std::vector<std::vector<int>> marks = {{1}, {3, 4, 5}, {6}};
        for (int file = 0; file < 3; ++file) {
            const int pages = static_cast<int>(marks[file].size());
            if (independentPages(expected[file]) != pages || pageCountOf(expected[file]) != pages)
                return 20 + file;
            for (int page = 0; page < pages; ++page)
                if (pageMarkOf(expected[file], page) != marks[file][page]) {
                    std::fprintf(stderr, "page %d of %s holds mark %d\n", page,
                                 expected[file].toUtf8().constData(), pageMarkOf(expected[file], page));
                    return 30 + file;
                }
        }
        if (!userFilesIntact(folder, suffix)) return 40;
        QStringList wanted = {".VLScan001." + suffix, "VLScan001." + suffix, "VLScan002." + suffix,
                              "VLScan003." + suffix,  "VLScan004." + suffix, "notes.txt"};
        wanted.sort();
        if (everythingUnder(folder) != wanted) {
            std::fprintf(stderr, "left: %s\n", everythingUnder(folder).join(", ").toUtf8().constData());
            return 41;
        }
        return 0;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

// A batch into one multi-page file, the program killed (SIGKILL) after at least four pages: the
// pages scanned so far are in the journal beside the file (the file itself, whole after every page); the
// next start makes the file from them, lists it and says so, and leaves nothing else behind.
TEST_P(InterruptedBatchChain, AKilledBatchKeepsItsPagesForTheNextStart) {
    const QString suffix = GetParam();
    const QString folder = QDir::tempPath() + "/killed/";
    plantUserFiles(folder, suffix);
    useScheme("killed", multiPageScheme(folder, suffix, 0));
    configureScanner(40, {}, {}, 120);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        startWindow();
        prompts.answerYes = false;
        window->scanIntoAction()->trigger();
        pumpUntil([] { return false; }, 600000); // killed long before
        ::_exit(3);
    }
    // The file is its own journal, its whole pages readable while it grows.
    const auto journalPages = [&] {
        int pages = 0;
        for (const QString& entry : everythingUnder(folder)) {
            if (!entry.startsWith(".VLScan001." + suffix + ".pages-")) continue;
            if (entry.endsWith("/pages." + suffix)) {
                VLImgFmtReader reader = nullptr;
                uint32_t count = 0;
                if (VLImgFmt_OpenImageReader((folder + entry).toUtf8().constData(), 0, &reader) == 0) {
                    VLImgFmt_GetImagePageCount(reader, &count);
                    VLImgFmt_CloseImageReader(reader);
                }
                pages += static_cast<int>(count);
            }
        }
        return pages;
    };
    QElapsedTimer timer;
    timer.start();
    while (journalPages() < 4 && timer.elapsed() < 120000)
        QThread::msleep(20);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the scan ended before it was killed";
    const int pages = journalPages();
    ASSERT_GE(pages, 4);
    const QString file = folder + "VLScan001." + suffix;
    EXPECT_FALSE(QFile::exists(file));

    startWindow(); // the next start
    const QString told = "The pages of a batch scan that was interrupted were saved as " + file;
    ASSERT_TRUE(pumpUntil([&] { return prompts.shownTexts().contains(told); }))
        << prompts.shownTexts().join(" | ").toStdString();
    EXPECT_EQ(items(), QStringList{file});
    EXPECT_EQ(independentPages(file), pages);
    for (int page = 0; page < pages; ++page)
        EXPECT_EQ(pageMarkOf(file, page), page + 1) << "page " << page;
    EXPECT_TRUE(userFilesIntact(folder, suffix));
    QStringList wanted = {".VLScan001." + suffix, "VLScan001." + suffix, "VLScan002." + suffix, "notes.txt"};
    wanted.sort();
    EXPECT_EQ(everythingUnder(folder), wanted);
}

INSTANTIATE_TEST_SUITE_P(Formats, InterruptedBatchChain, testing::Values("tif", "pdf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
