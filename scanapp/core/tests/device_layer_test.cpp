// The device layer through the real chain: VLTwainUser, the Data Source Manager, the maker's data
// source and the simulated scanner, on the bridge's window, with pages written by the page writer
// into a cache folder.
#include "DeviceUser.h"
#include "DeviceUserMgr.h"
#include "ScanPageWriter.h"
#include "ScanSession.h"
#include "VLWindowBridge.h"

#include "CoreTestSupport.h"
#include "FakeUserPrompts.h"

#include "VLImgFmt.h"
#include "registry.h"
#include "sane_testing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// The number the simulated scanner marked on a written page; 0 when none can be read.
int pageMarkOf(const QString& file) {
    // The page goes through a bitmap because the mark reader works on raw file bytes, while the
    // written page may be in another format. Each failing step returns 0, which matches no real
    // page number, so an unreadable page fails the caller's comparison.
    VLImage image = nullptr;
    if (VLImgFmt_LoadImage(file.toUtf8().constData(), 0, nullptr, 3, 1, &image) != 0) return 0;
    const QString bmp = newFolder() + QStringLiteral("page.bmp");
    const int saved = VLImgFmt_SaveImage(image, 0, nullptr, bmp.toUtf8().constData());
    // Released before the save result is checked, so the image is freed on the failing path too.
    VLBase_DestroyImage(image);
    if (saved != 0) return 0;
    const std::string bytes = readFileBytes(bmp);
    int page = 0;
    int side = 0;
    // A non-zero result means that no mark was read; side is required by the call but not used
    // here.
    if (vlsane_test_read_page_mark(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &page,
                                   &side) != 0)
        return 0;
    return page;
}

// What reaches the GUI thread from a scan, in order.
class ScanObserver : public QObject {
public:
    // These are plain member functions, and the class needs no Q_OBJECT, because wire connects
    // them by member pointer.
    void working() { events.push_back("working"); }
    void finished() { events.push_back("finished"); }
    // The vectors have no lock. The scan events are connected as queued and run on the observer's
    // thread, and guiThreadOnly shows whether the page announcements did too.
    void written(const QString& file) {
        events.push_back("page");
        files.push_back(file);
        // Once false it stays false, so a single page delivered on another thread is still seen at
        // the end of the scan. thread() is the thread the fixture was built on.
        guiThreadOnly = guiThreadOnly && QThread::currentThread() == thread();
    }
    std::vector<std::string> events;
    std::vector<QString> files;
    bool guiThreadOnly = true;
};

// Each test builds its manager and device as locals, so they are destroyed before the bridge,
// writer and observer that they use or signal to.
class DeviceLayer : public PrivateFoldersTest {
protected:
    void SetUp() override {
        const fs::path dataSource = fs::path(VL_PROGRAM_DIR) / "twain" / "vorlantwain700.ds";
        // A skip in SetUp returns at once and the test body does not run, so the missing source is
        // not reported as a failure.
        if (!fs::exists(dataSource)) GTEST_SKIP() << "data source missing: " << dataSource;
        const fs::path tmp = std::getenv("TMPDIR");
        const fs::path sources = tmp / "sources";
        fs::create_directories(sources);
        // The search folder holds only this link. create_symlink throws when the name is already
        // there, so TMPDIR must be fresh for each test.
        fs::create_symlink(dataSource, sources / dataSource.filename());
        ::setenv("VL_TWAIN_DS_PATH", sources.c_str(), 1);
        ::unsetenv("VL_TWAIN_DSM_LIBRARY");
        // A failed assertion here ends SetUp and keeps the test body from running.
        ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey("Software\\VORLAScan"),
                                              "DriverPath64", VL_PROGRAM_DIR));
        // The default is four pages without a jam. A test that needs another feed calls configure
        // again before it opens the device.
        configure();
    }

    // The simulated scanner feeds count pages; jamAfter > 0 jams after that page.
    void configure(int count = 4, int jamAfter = 0) {
        const fs::path config = fs::path(std::getenv("TMPDIR")) / "vlsane.json";
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the variable names it. It also replaces an earlier
        // configuration; configure(6, 4) writes "count": 6 and "jamAfter": 4.
        std::ofstream(config) << R"({"timing": {"pagesPerMinute": 0}, "devices": [{
            "name": "VORLASCAN R700", "deviceId": "0x6B1E0700", "model": "R700", "online": true,
            "serial": "R7A0000001", "deviceLog": "jam at page 7\nroller worn\n", "rollerCount": 1200,
            "admin": {"user": "tamo", "password": "kelpimora"},
            "company": {"vendor": "VORLA", "website": "https://vorla.example"},
            "features": {"resolution": "0x8801", "colorMode": "0x8802", "scanCount": "0x8804"},
            "options": [
                {"id": "0x8801", "name": "resolution", "type": "int", "constraint": "range",
                 "min": 100, "max": 600, "step": 50, "current": 100, "default": 100},
                {"id": "0x8802", "name": "colorMode", "type": "int", "constraint": "list",
                 "list": [0, 1, 2], "current": 2, "default": 2},
                {"id": "0x8804", "name": "scanCount", "type": "int", "current": -1, "default": -1}],
            "pages": {"count": )"
                              << count << R"(, "jamAfter": )" << jamAfter << R"(,
                      "widthMm": 60, "heightMm": 80, "resolution": 100, "bits": 24}}]})";
        ::setenv("VLSANE_CONFIG", config.c_str(), 1);
    }

    // Connects the device as the main window does: pages written on the transfer thread, events and
    // written files queued to the GUI thread.
    void wire(DeviceUser* device) {
        // With a direct connection the writer gets the image inside the device's emit, on the
        // transfer thread. A queued one would pass the bare pointer to a later moment, when the
        // image might be gone.
        QObject::connect(
            device, &DeviceUser::newImage, &writer,
            [this](void* image) { writer.writePage(static_cast<VLImage>(image)); }, Qt::DirectConnection);
        // This must be direct and connected before the observer's scanFinishEvent below. Slots run
        // in the order of connection, so the emitting thread waits here for the writer first and
        // posts "finished" afterwards. Page announcements posted to the observer by then are
        // delivered ahead of it.
        QObject::connect(device, &DeviceUser::scanFinishEvent, &writer, &ScanPageWriter::waitUntilWritten,
                         Qt::DirectConnection);
        QObject::connect(device, &DeviceUser::scanWorkingEvent, &observer, &ScanObserver::working,
                         Qt::QueuedConnection);
        QObject::connect(device, &DeviceUser::scanFinishEvent, &observer, &ScanObserver::finished,
                         Qt::QueuedConnection);
        // The default connection type decides at each emit: queued when the signal comes from
        // another thread than the observer's, direct otherwise.
        QObject::connect(&writer, &ScanPageWriter::pageWritten, &observer, &ScanObserver::written);
    }

    // The count covers all scans since the fixture was built, so a second scan in the same test
    // waits for 2, not for 1.
    bool finishedScans(size_t count) {
        return waitUntil([&] {
            return std::count(observer.events.begin(), observer.events.end(), "finished") ==
                   static_cast<long>(count);
        });
    }

    // Declared first and so destroyed last of these members; its window is what the managers are
    // given.
    VLWindowBridge bridge;
    ScanPageWriter writer;
    ScanObserver observer;
    FakeUserPrompts prompts;
};

TEST_F(DeviceLayer, AFourPageScanLandsInTheCacheFolderInOrder) {
    DeviceUserMgr manager(QStringLiteral("kelpimora"), bridge.window());
    // The caller owns the returned device. It is declared after the manager, so it is closed while
    // the manager still exists.
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getDeviceName(), QStringLiteral("VORLASCAN R700"));
    wire(device.get());
    const QString cache = newFolder() + QStringLiteral("Cache/");
    // The folder must be set before startScan, because pages can arrive on the transfer thread as
    // soon as the device runs.
    writer.startCacheScan(cache);
    ASSERT_EQ(device->startScan(), 0);
    ASSERT_TRUE(finishedScans(1));
    writer.finishScan();
    // The whole sequence is compared, so a page after the end, a missing page or a second
    // "finished" fails it.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"working", "page", "page", "page", "page", "finished"}));
    EXPECT_TRUE(observer.guiThreadOnly) << "written files are listed on the GUI thread";
    ASSERT_EQ(observer.files.size(), 4u);
    // The file at index 0 must carry mark 1 and the file at index 3 mark 4, which proves the order
    // by content and not by file name.
    for (size_t i = 0; i < observer.files.size(); ++i) {
        EXPECT_TRUE(observer.files[i].startsWith(cache)) << observer.files[i].toStdString();
        EXPECT_TRUE(observer.files[i].endsWith(QLatin1String(".jpg")));
        EXPECT_EQ(pageMarkOf(observer.files[i]), static_cast<int>(i + 1));
    }
    // Counting the folder as well shows that no extra or temporary file is left beside the
    // announced ones.
    EXPECT_EQ(filesUnder(cache).size(), 4u);
    EXPECT_EQ(writer.takeLostPages(), 0);

    // The source was disabled before the end was announced: once the scanner itself is idle again
    // ("continue scanning" waits for the user), it scans again.
    ASSERT_EQ(vlsane_test_wait_idle(10000), 0);
    // The feed is set to four pages but a single scan takes one, so the totals go from 4 to 5. The
    // cache scan is not started again, and the page still lands in the same folder.
    ASSERT_EQ(device->startSingleScan(), 0);
    ASSERT_TRUE(finishedScans(2));
    EXPECT_EQ(observer.files.size(), 5u);
    EXPECT_EQ(filesUnder(cache).size(), 5u);
}

TEST_F(DeviceLayer, ClosingWhileEnabledIsSafe) {
    DeviceUserMgr manager(QString(), bridge.window());
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    ASSERT_NE(device, nullptr);
    wire(device.get());
    writer.startCacheScan(newFolder());
    ASSERT_EQ(device->startScan(), 0);
    // The reset comes right after the start, without waiting for a page, so the device is
    // destroyed with the scan possibly under way.
    device.reset(); // closes the source and joins its transfer thread
    // Delivers the events still queued for the observer now that their sender is gone. The test
    // has no result to compare; it fails by crashing or hanging.
    QCoreApplication::processEvents();
    SUCCEED();
}

// The scan session wired to the device as the window wires it: an insertion scan of six pages whose
// first transfer fails and that jams after the fourth. Each written page is announced once, in the
// order of the pages, at the next places, on the GUI thread, between the start and the end.
TEST_F(DeviceLayer, TheSessionAnnouncesEachWrittenPageOnceInOrderBeforeTheEnd) {
    // Must come before the device is opened; it replaces the four-page feed written by SetUp.
    configure(6, 4);
    DeviceUserMgr manager(QString(), bridge.window());
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    ASSERT_NE(device, nullptr);
    ScanSession session;
    session.connectDevice(device.get());
    std::vector<std::string> events;
    std::vector<QString> files;
    std::vector<int> positions;
    bool guiThreadOnly = true;
    // The observer is the context object, so a signal from another thread is queued to the GUI
    // thread. The handlers can therefore fill the local vectors without a lock.
    QObject::connect(&session, &ScanSession::pageReady, &observer, [&](const QString& file, int position) {
        events.push_back("page");
        files.push_back(file);
        positions.push_back(position);
        guiThreadOnly = guiThreadOnly && QThread::currentThread() == observer.thread();
    });
    QObject::connect(&session, &ScanSession::scanWorking, &observer, [&](bool recognising) {
        events.push_back(recognising ? "working, recognising" : "working");
        EXPECT_TRUE(session.isScanning());
    });
    // At this point the scan is over but not yet closed: the phase stays Finishing until the test
    // calls finishScan.
    QObject::connect(&session, &ScanSession::scanFinished, &observer, [&] {
        events.push_back("finished");
        EXPECT_EQ(session.phase(), ScanPhase::Finishing);
    });

    const QString cache = newFolder() + QStringLiteral("Cache/");
    // The 5 is the place of the first written page, so three written pages take 5, 6 and 7.
    ASSERT_TRUE(session.startCacheScan(cache, false, 5));
    // Armed before the start so that it hits page 1. Of the six pages, 1 is lost and the jam keeps
    // back 5 and 6, which leaves 2, 3 and 4.
    ASSERT_EQ(vlsane_test_set_status("chunkAt", 1, 1), 0);
    ASSERT_EQ(device->startScan(), 0);
    // The emptiness check must come first, as back() on an empty vector is undefined.
    ASSERT_TRUE(waitUntil([&] { return !events.empty() && events.back() == "finished"; }));
    const ScanSession::Ending ending = session.finishScan({});
    // Runs whatever is still queued, so a page announced twice or too late would show in the
    // comparison below.
    QCoreApplication::processEvents();

    EXPECT_EQ(events, (std::vector<std::string>{"working", "page", "page", "page", "finished"}));
    EXPECT_TRUE(guiThreadOnly);
    // Places count written pages, not fed ones: page 2 takes place 5 and the lost page leaves no
    // gap.
    EXPECT_EQ(positions, (std::vector<int>{5, 6, 7}));
    std::vector<int> marks;
    for (const QString& file : files)
        marks.push_back(pageMarkOf(file));
    EXPECT_EQ(marks, (std::vector<int>{2, 3, 4})) << "the first page's transfer failed";
    EXPECT_EQ(filesUnder(cache).size(), 3u) << "each page written once";
    // The jam comes first and counts fed pages (4); the second line counts the lost pages and
    // names them by their place in the feed.
    EXPECT_EQ(ending.endText, QStringLiteral("Paper jam after page 4: clear the jam, then continue.\n"
                                             "1 scanned page could not be saved: the transfer from the "
                                             "scanner failed (page 1)"));
    EXPECT_FALSE(session.isBusy());
    session.disconnectDevice(device.get());
}

TEST_F(DeviceLayer, TheDeviceLogGoesToTheGivenFile) {
    DeviceUserMgr manager(QString(), bridge.window());
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    ASSERT_NE(device, nullptr);
    using Export = DeviceUser::LogExport;

    // Emptied so that the entry looked for below can only come from this export.
    vlsane_test_clear_journal();
    const QString target = newFolder() + QStringLiteral("device.txt");
    EXPECT_EQ(device->saveDeviceLog(target), Export::Written);
    // This is text from the deviceLog entry of the configuration, so the log has come all the way
    // from the simulated device.
    EXPECT_NE(readFileBytes(target).find("jam at page 7"), std::string::npos);
    EXPECT_NE(vlsane::testJournal().find("writeOptionString"), std::string::npos) << "the driver wrote it";
    EXPECT_TRUE(prompts.questions.empty() && prompts.shown.empty()) << "the device asks nothing";
}

// An empty log and a file that cannot be written are told apart from a success; the user's file
// beside them stays as it is.
TEST_F(DeviceLayer, TheDeviceLogTellsAnEmptyOrFailedWrite) {
    DeviceUserMgr manager(QString(), bridge.window());
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    ASSERT_NE(device, nullptr);
    using Export = DeviceUser::LogExport;
    const QString folder = newFolder();
    writeFileBytes(folder + "notes.txt", "the user's notes");

    EXPECT_EQ(device->saveDeviceLog(folder + "devlog.txt"), Export::Written);
    EXPECT_NE(readFileBytes(folder + "devlog.txt").find("jam at page 7"), std::string::npos);

    // With the driver's log just cleared, the export has nothing to write. It reports Empty, yet
    // driver.txt is still created, as the folder listing below shows.
    ASSERT_EQ(VLTwain_ClearDSDriverLog(device->handle()), 0);
    EXPECT_EQ(device->saveDriverLog(folder + "driver.txt"), Export::Empty);

    // The first name is 304 characters long, over the 255-byte limit of common Linux file systems;
    // the second lies in a folder that does not exist.
    for (const QString& unwritable :
         {folder + QString(300, QLatin1Char('x')) + ".txt", folder + "missing/devlog.txt"})
        EXPECT_EQ(device->saveDeviceLog(unwritable), Export::Failed) << unwritable.toStdString();
    // The exact list shows that the failed exports left no partial file and did not create the
    // missing folder.
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"devlog.txt", "driver.txt", "notes.txt"}));
    EXPECT_EQ(readFileBytes(folder + "notes.txt"), "the user's notes");
}

TEST_F(DeviceLayer, SignInDeviceInformationAndRollerResetReachTheDevice) {
    // The manager hands its password on to the device it opens, so the first login uses this one.
    DeviceUserMgr manager(QStringLiteral("wrong"), bridge.window());
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device->login(), 0) << "the device refuses a wrong password";
    // The open device takes the new password for its next login; it need not be opened again.
    device->setPassword(QStringLiteral("kelpimora"));
    EXPECT_EQ(device->login(), 0);

    VLTwainDeviceCustomInfo info{};
    ASSERT_EQ(device->getDeviceCustomInfo(&info), 0);
    EXPECT_STREQ(info.serialNumber, "R7A0000001");
    EXPECT_STREQ(info.vendor, "VORLA");
    EXPECT_STREQ(info.companyWebsite, "https://vorla.example");
    EXPECT_EQ(info.rollerCount, 1200);

    EXPECT_EQ(device->clearRollerCount(), 0);
    // Read again from the device: info still holds 1200, so only a fresh answer can make it 0.
    ASSERT_EQ(device->getDeviceCustomInfo(&info), 0);
    EXPECT_EQ(info.rollerCount, 0);
    EXPECT_EQ(device->logout(), 0);
}

TEST_F(DeviceLayer, AScannerThatWentOfflineRefusesItsSettingsAndScans) {
    DeviceUserMgr manager(QString(), bridge.window());
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    ASSERT_NE(device, nullptr);
    wire(device.get());
    // Unplugged after a successful opening, so the refusals come from the calls themselves and not
    // from a failed open.
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R700"), 0);
    EXPECT_EQ(device->showSettings(), VLTWAIN_ERR_DEVICEOFFLINE);
    EXPECT_EQ(device->startScan(), VLTWAIN_ERR_DEVICEOFFLINE);
    // Events reach the observer through the queue, so it must be emptied before "no events" means
    // anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(DeviceLayer, WithoutAManagerNoDeviceOpens) {
    ::setenv("VL_TWAIN_DSM_LIBRARY", "/nonexistent/libtwaindsm.so", 1);
    // The library path is set before this line because the manager connects while it is
    // constructed.
    DeviceUserMgr manager(QString(), bridge.window());
    EXPECT_FALSE(manager.isConnected());
    EXPECT_EQ(manager.openDefaultDevice(), nullptr);
    EXPECT_EQ(manager.openSelectedDevice(), nullptr);
}

TEST_F(DeviceLayer, WithoutAMakersSourceNoDeviceOpens) {
    // An existing but empty folder replaces the one from SetUp, so the manager library is left as
    // it was and only the data source is missing.
    const fs::path empty = fs::path(std::getenv("TMPDIR")) / "no-sources";
    fs::create_directories(empty);
    ::setenv("VL_TWAIN_DS_PATH", empty.c_str(), 1);
    DeviceUserMgr manager(QString(), bridge.window());
    EXPECT_EQ(manager.openDefaultDevice(), nullptr);
}

} // namespace
