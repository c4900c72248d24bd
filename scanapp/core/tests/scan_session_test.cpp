// The scan session: the mode each scan command sets, where the pages of a scan go, what the end of a
// scan answers, and the checks of a scan's folder.
#include "ScanSession.h"

#include "VLTwainUser.h"

#include "CoreTestSupport.h"

#include "shared/InsertPosition.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct PlaceRow {
    const char* name;
    // A plain int, since the stored choice may hold a value that matches no button.
    int choice;
    // -1 when the list has no current item.
    int currentIndex;
    int itemCount;
    // -1 asks for appending. It differs from itemCount, which is a real place just behind the last
    // item.
    int expected;
};

// With item 2 current in a list of 5, before it is place 2, after it is 3 and after the last is 5.
// After item 4, the last one, is also 5. The choices relative to the current item fall back to -1
// when there is none, while the first and last places need no current item.
const PlaceRow kPlaces[] = {
    {"before the first", kInsertBeforeFirst, 2, 5, 0},
    {"before the first of an empty list", kInsertBeforeFirst, -1, 0, 0},
    {"before the current", kInsertBeforeCurrent, 2, 5, 2},
    {"before the current without one: appended", kInsertBeforeCurrent, -1, 5, -1},
    {"after the current", kInsertAfterCurrent, 2, 5, 3},
    {"after the current, the last item", kInsertAfterCurrent, 4, 5, 5},
    {"after the current without one: appended", kInsertAfterCurrent, -1, 5, -1},
    {"after the last", kInsertAfterLast, 2, 5, 5},
    {"after the last of an empty list", kInsertAfterLast, -1, 0, 0},
    {"a stored value outside the buttons: appended", 7, 2, 5, -1},
    {"a negative stored value: appended", -1, 2, 5, -1},
};

TEST(InsertionPosition, EveryRowGivesItsPlace) {
    for (const PlaceRow& row : kPlaces)
        EXPECT_EQ(insertionPosition(row.choice, row.currentIndex, row.itemCount), row.expected) << row.name;
}

// Sets only the folder and the name prefix. Tests that need another suffix, start index,
// multi-page files or recognition change the returned value before they start the scan.
AquireIntoParam batchInto(const QString& folder) {
    AquireIntoParam param;
    param.folder = folder;
    param.namePrefix = QStringLiteral("VLScan");
    return param;
}

// The earlier scan of a row ends before the next command, as the window's commands require.
void endScan(ScanSession& s) {
    // Walks the session through Scanning and Finishing back to Idle. All three calls are needed:
    // until finishScan() has run, the next start is refused.
    s.setScanning(true);
    s.setScanning(false);
    s.finishScan({});
}

// What a session announced with pageReady, in order; fed pages from a transfer thread of their own.
class Announcements {
public:
    explicit Announcements(ScanSession& session) : session_(session) {
        QObject::connect(&session, &ScanSession::pageReady, &context_,
                         [this](const QString& file, int position) {
                             // Runs in the thread of context_, not in the feeding thread, so the
                             // vectors need no lock. Both grow together: positions[i] belongs to
                             // files[i].
                             files.push_back(file);
                             positions.push_back(position);
                             // Once false it stays false, so one call in a wrong thread is enough
                             // to fail the check at the end.
                             guiThreadOnly = guiThreadOnly && QThread::currentThread() == context_.thread();
                         });
    }
    // Feeds pages (each 10 pixels wider than the one before) and waits until announced pages more
    // were announced.
    bool feed(int pages, int announced) {
        // Earlier calls may have left files here, so the wait counts from this size and not from
        // 0.
        const size_t before = files.size();
        std::thread device([&] {
            for (int i = 0; i < pages; ++i)
                session_.writePage(makePage(3, 40 + 10 * static_cast<uint32_t>(fed_ + i), 30).get());
        });
        // The thread reads fed_, so it has to be finished before fed_ is raised.
        device.join();
        // Carried over between calls so that widths go on rising: feed(2, 2) twice gives pages 40,
        // 50 and then 60, 70 pixels wide. The order of the files can then be read from their
        // widths.
        fed_ += pages;
        // The wait ends as soon as enough files are there; the second comparison then rejects a
        // surplus that came with them.
        return waitUntil([&] { return files.size() >= before + static_cast<size_t>(announced); }, 10000) &&
               files.size() == before + static_cast<size_t>(announced);
    }

    std::vector<QString> files;
    std::vector<int> positions;
    bool guiThreadOnly = true;

private:
    ScanSession& session_;
    // Receiver of the connection. It is declared after the vectors and so destroyed before them,
    // which cuts the connection while they still exist.
    QObject context_;
    int fed_ = 0;
};

struct ModeRow {
    const char* name;
    // Starts the scan; may feed and end earlier scans first.
    std::function<void(ScanSession&, Announcements&, const QString& folder)> start;
    // Fed after start has returned; pages that start feeds itself come on top.
    int pages;
    ScanMode mode;
    bool single;
    // Includes the pages fed inside start, so it can be longer than pages.
    std::vector<int> positions; // of every announced page, in order
};

TEST(ScanStateTable, NothingStartedAppends) {
    // With no insertion place set, taking a position doesn't count anything up: the second page is
    // appended like the first.
    ScanState state;
    EXPECT_EQ(state.takePagePosition(), -1);
    EXPECT_EQ(state.takePagePosition(), -1);
}

TEST(ScanSessionTable, EveryScanCommandSetsItsModeOnceAndAnnouncesItsPagesInPlace) {
    const ModeRow rows[] = {
        {"nothing started: no page is kept",
         [](ScanSession&, Announcements&, const QString&) {},
         2,
         ScanMode::None,
         false,
         {}},
        {"cache scan",
         [](ScanSession& s, Announcements&, const QString& f) { s.startCacheScan(f, false); },
         2,
         ScanMode::Cache,
         false,
         {-1, -1}},
        {"single cache scan",
         [](ScanSession& s, Announcements&, const QString& f) { s.startCacheScan(f, true); },
         1,
         ScanMode::Cache,
         true,
         {-1}},
        {"insertion at 2",
         [](ScanSession& s, Announcements&, const QString& f) { s.startCacheScan(f, false, 2); },
         3,
         ScanMode::Cache,
         false,
         {2, 3, 4}},
        {"insertion at the front",
         [](ScanSession& s, Announcements&, const QString& f) { s.startCacheScan(f, false, 0); },
         2,
         ScanMode::Cache,
         false,
         {0, 1}},
        {"batch scan",
         [](ScanSession& s, Announcements&, const QString& f) { s.startBatchScan(batchInto(f)); },
         2,
         ScanMode::Batch,
         false,
         {-1, -1}},
        {"batch after an insertion appends",
         [](ScanSession& s, Announcements&, const QString& f) {
             // Sets both an insertion place and single-page scanning, and feeds nothing. The batch
             // that follows must have dropped both, hence single false and places of -1 in this
             // row.
             s.startCacheScan(f, true, 2);
             endScan(s);
             s.startBatchScan(batchInto(f));
         },
         2,
         ScanMode::Batch,
         false,
         {-1, -1}},
        {"cache scan after an insertion appends",
         [](ScanSession& s, Announcements& a, const QString& f) {
             s.startCacheScan(f, false, 2);
             // This page uses place 2. If the next command kept the insertion, its page would come
             // at 3 instead of -1.
             EXPECT_TRUE(a.feed(1, 1));
             endScan(s);
             s.startCacheScan(f, false);
         },
         1,
         ScanMode::Cache,
         false,
         {2, -1}},
        {"cache scan after a batch",
         [](ScanSession& s, Announcements&, const QString& f) {
             // The batch ends without a page; the cache scan after it must replace the mode and
             // set the single flag.
             s.startBatchScan(batchInto(f));
             endScan(s);
             s.startCacheScan(f, true);
         },
         1,
         ScanMode::Cache,
         true,
         {-1}},
        // "Continue scanning" enables the device again without a new start: the insertion goes on.
        {"continued insertion",
         [](ScanSession& s, Announcements& a, const QString& f) {
             s.startCacheScan(f, false, 1);
             // Uses places 1 and 2, so the pages after continueScan() must get 3 and 4 rather than
             // begin at 1 again.
             EXPECT_TRUE(a.feed(2, 2));
             // continueScan() is refused while a scan is busy, so the first part has to be ended
             // in full.
             endScan(s);
             s.continueScan();
         },
         2,
         ScanMode::Cache,
         false,
         {1, 2, 3, 4}},
    };
    for (const ModeRow& row : rows) {
        // A folder of its own for each row, so that the file counts below cover this row alone.
        const QString folder = newFolder();
        ScanSession session;
        Announcements announced(session);
        row.start(session, announced, folder);
        EXPECT_EQ(session.mode(), row.mode) << row.name;
        EXPECT_EQ(session.isSingleScan(), row.single) << row.name;
        // A start command only brings the session to Starting; isScanning() turns true with
        // setScanning(true), which has not been called since.
        EXPECT_FALSE(session.isScanning()) << row.name;
        // Compared with the announced files and not with 0, because some rows have already fed
        // pages inside start.
        EXPECT_EQ(filesUnder(folder).size(), announced.files.size())
            << row.name << ": starting writes nothing";
        // With no mode set the pages have nowhere to go, so feed() expects no announcement for
        // them.
        const int kept = row.mode == ScanMode::None ? 0 : row.pages;
        EXPECT_TRUE(announced.feed(row.pages, kept)) << row.name;
        // Lets an announcement that is still queued arrive, so that a surplus one shows up in the
        // positions.
        QCoreApplication::processEvents();
        EXPECT_EQ(announced.positions, row.positions) << row.name;
        EXPECT_TRUE(announced.guiThreadOnly) << row.name;
        // Each written file announced once, in the order of the pages.
        std::vector<uint32_t> widths;
        for (const QString& file : announced.files) {
            EXPECT_EQ(std::count(announced.files.begin(), announced.files.end(), file), 1) << row.name;
            const std::vector<uint32_t> pages = pageWidths(file);
            // A file without a readable page counts as width 0, as front() must not be called on
            // an empty vector.
            widths.push_back(pages.empty() ? 0 : pages.front());
        }
        // Sorted and without equal neighbours means strictly rising, which rules out both swapped
        // and repeated pages.
        EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()) &&
                    std::adjacent_find(widths.begin(), widths.end()) == widths.end())
            << row.name << ": announced in the order of the pages";
        // As each file is announced once, equal counts mean that no file was written without being
        // announced.
        EXPECT_EQ(filesUnder(folder).size(), announced.files.size()) << row.name;
    }
}

// A scan is running from its start command on: every other start is refused and leaves the running
// scan's writer as it is, until the end has been told; a start the device refuses makes it idle.
TEST(ScanSessionPhases, StartsAreRefusedFromTheStartCommandUntilTheEndIsTold) {
    const QString folder = newFolder();
    ScanSession session;
    Announcements announced(session);
    EXPECT_EQ(session.phase(), ScanPhase::Idle);
    AquireIntoParam batch = batchInto(folder + "Batch/");
    // A mark on the running batch: the refused batch below doesn't set an index, so overwritten
    // parameters would show.
    batch.index = 7;
    ASSERT_TRUE(session.startBatchScan(batch));

    // Each step of one scan, and what a second command meets there.
    const struct {
        const char* name;
        // The first step does nothing, as the start command above has already brought the session
        // to its phase.
        std::function<void()> step;
        ScanPhase phase;
    } steps[] = {
        {"started", [] {}, ScanPhase::Starting},
        {"transfers run", [&] { session.setScanning(true); }, ScanPhase::Scanning},
        {"the device ended", [&] { session.setScanning(false); }, ScanPhase::Finishing},
    };
    for (const auto& row : steps) {
        row.step();
        EXPECT_EQ(session.phase(), row.phase) << row.name;
        EXPECT_TRUE(session.isBusy()) << row.name;
        // The arguments differ from the running batch in everything that could leak: mode, folder,
        // the single flag and place 3. The checks below and the page fed after the loop would
        // reveal each of them.
        EXPECT_FALSE(session.startCacheScan(folder + "Cache/", true, 3)) << row.name;
        EXPECT_FALSE(session.startBatchScan(batchInto(folder + "Other/"))) << row.name;
        // Continuing counts as a start too and is refused in the same phases.
        EXPECT_FALSE(session.continueScan()) << row.name;
        EXPECT_EQ(session.mode(), ScanMode::Batch) << row.name;
        EXPECT_EQ(session.batchParam().folder, folder + "Batch/") << row.name;
        EXPECT_EQ(session.batchParam().index, 7) << row.name;
        EXPECT_FALSE(session.isSingleScan()) << row.name;
    }
    // The refused insertion left the batch's place: its page is appended, into the batch's folder.
    ASSERT_TRUE(announced.feed(1, 1));
    // Place 3 here would mean that a refused insertion had been remembered. The page was fed in
    // the Finishing phase, after the device ended and before finishScan(), and is still written.
    EXPECT_EQ(announced.positions, std::vector<int>{-1}) << "pages still appended";
    EXPECT_TRUE(announced.files[0].startsWith(folder + "Batch/VLScan")) << announced.files[0].toStdString();
    // The step that frees the session: setScanning(false) alone leaves it in Finishing, where
    // starts are refused.
    session.finishScan({});
    EXPECT_EQ(session.phase(), ScanPhase::Idle);

    // "Continue scanning" starts the same scan again; a refusal of the device makes the session idle.
    ASSERT_TRUE(session.continueScan());
    EXPECT_EQ(session.phase(), ScanPhase::Starting);
    // Goes from Starting straight to Idle, with no setScanning() or finishScan() in between. The
    // mode is kept, and a new start is accepted right after.
    session.startRefused();
    EXPECT_EQ(session.phase(), ScanPhase::Idle);
    EXPECT_EQ(session.mode(), ScanMode::Batch);
    ASSERT_TRUE(session.startCacheScan(folder + "Cache/", true));
    session.startRefused();
    EXPECT_FALSE(session.isBusy());
    // Neither the refused starts nor the two given up with startRefused() may leave a file behind.
    EXPECT_EQ(filesUnder(folder).size(), 1u) << "no scan ran but the batch's";
}

// An insertion scan whose second page the scanner could not transfer and that jammed after its
// fourth: the three written pages are announced once each, in the order of the pages, at the next
// places, and the end tells both.
TEST(ScanSessionRoad, PagesAroundAFailedTransferAndAJamAreAnnouncedOnceEachInOrder) {
    const QString folder = newFolder();
    ScanSession session;
    Announcements announced(session);
    // The first written page goes to place 3, the next ones to 4 and 5.
    ASSERT_TRUE(session.startCacheScan(folder, false, 3));
    session.setScanning(true);
    // The reports come in the order of the sheets. Width 50 is left out for the page that failed,
    // so the files must show 40, 60 and 70.
    std::thread device([&] {
        session.writePage(makePage(3, 40, 30).get());
        // Counts as page 2 in the end text but takes no place in the list: the next written page
        // still gets 4.
        session.pageNotReceived();
        session.writePage(makePage(3, 60, 30).get());
        session.writePage(makePage(3, 70, 30).get());
        session.deviceStopped(VLTWAIN_DSEVENT_PAPERJAM);
    });
    device.join();
    // The announcements reach this thread later than the pages were written, so joining the thread
    // is not enough to see them.
    ASSERT_TRUE(waitUntil([&] { return announced.files.size() >= 3; }, 10000));
    session.setScanning(false);
    const ScanSession::Ending ending = session.finishScan({});
    // Gives a fourth, unwanted announcement the chance to arrive before the exact comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.positions, (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(announced.guiThreadOnly);
    std::vector<uint32_t> widths;
    for (const QString& file : announced.files)
        widths.push_back(pageWidths(file).empty() ? 0 : pageWidths(file).front());
    EXPECT_EQ(widths, (std::vector<uint32_t>{40, 60, 70}));
    EXPECT_EQ(filesUnder(folder).size(), 3u);
    // The reason for the stop comes first and the loss on a line of its own. "After page 4" counts
    // the failed page too: three written and one not received.
    EXPECT_EQ(ending.endText, QStringLiteral("Paper jam after page 4: clear the jam, then continue.\n"
                                             "1 scanned page could not be saved: the transfer from the "
                                             "scanner failed (page 2)"));
    EXPECT_TRUE(ending.mayContinue);
}

// A scan started from the device's own interface has had no command: its start of transfers starts it.
TEST(ScanSessionPhases, AScanTheDeviceStartedRunsUntilItsEnd) {
    ScanSession session;
    // No start command came before, yet the session becomes busy from Idle and then refuses
    // commands like any other scan.
    session.setScanning(true);
    EXPECT_TRUE(session.isBusy());
    EXPECT_FALSE(session.startCacheScan(newFolder(), false));
    session.setScanning(false);
    // Such a scan also needs finishScan() to become idle.
    session.finishScan({});
    EXPECT_FALSE(session.isBusy());
}

// How a scan ended, told from the device's reports and the pages lost.
TEST(ScanSessionEnding, SaysWhyTheDeviceStoppedAfterWhichPageAndWhetherToGoOn) {
    const struct {
        const char* name;
        int reason; // VLTWAIN_DSEVENT_*, 0 none
        // The numbers in the texts cover pages and notReceived together: 4 written and 1 failed
        // give "after page 5".
        int pages;  // fed and written
        int notReceived;
        const char* endText;
        // False for the lost device only; after a jam, a double feed or a failed transfer the user
        // may go on.
        bool mayContinue;
    } rows[] = {
        {"clean", 0, 3, 0, "", true},
        {"paper jam", VLTWAIN_DSEVENT_PAPERJAM, 5, 0, "Paper jam after page 5: clear the jam, then continue.",
         true},
        {"paper jam at once", VLTWAIN_DSEVENT_PAPERJAM, 0, 0,
         "Paper jam before the first page: clear the jam, then continue.", true},
        {"double feed", VLTWAIN_DSEVENT_DOUBLEFEED, 2, 0,
         "Two sheets were fed at once after page 2: put them back, then continue.", true},
        {"unplugged", VLTWAIN_DSEVENT_DEVICELOST, 8, 0, "The scanner was disconnected after page 8.", false},
        {"unplugged at once", VLTWAIN_DSEVENT_DEVICELOST, 0, 0,
         "The scanner was disconnected before the first page.", false},
        {"a transfer failed", 0, 3, 1,
         "1 scanned page could not be saved: the transfer from the scanner failed (page 1)", true},
        {"a transfer failed, then a jam", VLTWAIN_DSEVENT_PAPERJAM, 4, 1,
         "Paper jam after page 5: clear the jam, then continue.\n"
         "1 scanned page could not be saved: the transfer from the scanner failed (page 1)",
         true},
        {"an unknown reason is no reason", 99, 1, 0, "", true},
    };
    // Shared by all rows, as they check texts and counts and not the files in it.
    const QString folder = newFolder();
    for (const auto& row : rows) {
        ScanSession session;
        ASSERT_TRUE(session.startCacheScan(folder, false));
        session.setScanning(true);
        std::thread device([&] {
            // The failures are reported before any page is written, so a single one is page 1 in
            // the text.
            for (int i = 0; i < row.notReceived; ++i)
                session.pageNotReceived();
            for (int i = 0; i < row.pages; ++i)
                session.writePage(makePage(3, 40 + i, 30).get());
            // 0 sends no report at all. 99 is sent, and must still leave the end text empty.
            if (row.reason) session.deviceStopped(row.reason);
        });
        device.join();
        session.setScanning(false);
        const ScanSession::Ending ending = session.finishScan({});
        EXPECT_EQ(ending.endText, QString::fromUtf8(row.endText)) << row.name;
        EXPECT_EQ(ending.mayContinue, row.mayContinue) << row.name;
        // Failed transfers count as received: 3 written and 1 failed give 4.
        EXPECT_EQ(ending.pagesReceived, row.pages + row.notReceived) << row.name;
        // The next scan starts with nothing of this one's end.
        ASSERT_TRUE(session.continueScan());
        // An empty scan run to its end: a stop reason or lost page kept from the row's scan would
        // appear in its end text.
        session.setScanning(true);
        session.setScanning(false);
        EXPECT_TRUE(session.finishScan({}).endText.isEmpty()) << row.name << ": told once";
    }
}

// A session driven as the device and the window drive it: announced files listed, each handed on to
// a running recognition by the session, pages fed from a transfer thread of their own.
class SessionRoad : public testing::Test {
protected:
    void SetUp() override {
        folder = newFolder();
        // A stand-in recognition worker that notes the file it was given.
        worker = folder + QStringLiteral("worker.sh");
        // The script appends its first argument as a line to started.txt in its own folder, where
        // started() reads it back.
        writeFileBytes(worker, "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/started.txt\"\n");
        // Written as plain bytes, the file needs the execute right before it can be started as a
        // program.
        QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Set while the session is idle, because the worker can't be changed during a running
        // scan.
        ASSERT_TRUE(session.useOcrWorker(worker));

        QObject::connect(&session, &ScanSession::pageReady, &context,
                         [this](const QString& file, int) { listed.push_back(file); });
    }

    void transfer(int pages) {
        std::thread device([&] {
            for (int i = 0; i < pages; ++i)
                session.writePage(makePage(3, 40 + i, 30).get());
        });
        // After this all pages have been handed over, but their announcements may still be on the
        // way; callers wait for listed.
        device.join();
    }

    // One entry for each worker start. Skipping empty parts drops the one behind the last line
    // break.
    QStringList started() const {
        return QString::fromStdString(readFileBytes(folder + QStringLiteral("started.txt")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString folder;
    QString worker;
    QObject context;
    ScanSession session;
    std::vector<QString> listed;
};

struct EndRow {
    const char* name;
    std::function<void(ScanSession&, const QString& folder)> start;
    int pages;
    // True for the one row whose parameters ask for recognition.
    bool recognises;    // the end waits for the recognition hand-over
    int listedInScan;   // files listed before the end
    int listedAtTheEnd; // and with the end (an open multi-page file)
    // Pages that could not be written. They must appear as the number at the start of the
    // lost-pages text.
    int lost;
    bool single;
};

TEST_F(SessionRoad, TheEndOfEachScanAnswersItsLostPagesAndHowToContinue) {
    const EndRow rows[] = {
        {"cache scan", [](ScanSession& s, const QString& f) { s.startCacheScan(f + "Cache/", false); }, 2,
         false, 2, 2, 0, false},
        {"single cache scan", [](ScanSession& s, const QString& f) { s.startCacheScan(f + "Cache/", true); },
         1, false, 1, 1, 0, true},
        {"cache scan into a file, not a folder",
         [](ScanSession& s, const QString& f) { s.startCacheScan(f + "worker.sh/", false); }, 2, false, 0, 0,
         2, false},
        {"pages before any scan", [](ScanSession&, const QString&) {}, 1, false, 0, 0, 1, false},
        {"batch scan", [](ScanSession& s, const QString& f) { s.startBatchScan(batchInto(f + "Batch/")); }, 2,
         false, 2, 2, 0, false},
        {"recognising batch",
         [](ScanSession& s, const QString& f) {
             // Recognition is asked for through the batch parameters; a cache scan has no such
             // setting.
             AquireIntoParam param = batchInto(f + "Ocr/");
             param.suffix = QStringLiteral("pdf");
             param.ocr = true;
             s.startBatchScan(param);
         },
         2, true, 2, 2, 0, false},
        {"multi-page batch",
         [](ScanSession& s, const QString& f) {
             AquireIntoParam param = batchInto(f + "Multi/");
             param.suffix = QStringLiteral("tif");
             // All three pages go into one file that stays open during the scan. It is therefore
             // listed only when the scan ends: 0 before, 1 after.
             param.multiFile = true;
             s.startBatchScan(param);
         },
         3, false, 0, 1, 0, false},
    };
    for (const EndRow& row : rows) {
        // The session lives through all rows, so the list is emptied to count this row's files
        // alone.
        listed.clear();
        row.start(session, folder);
        session.setScanning(true);
        // Called between the start of the transfers and the first page, so that a running
        // recognition meets every file of the scan. Its answer tells whether this scan recognises
        // at all.
        EXPECT_EQ(session.startRecognition(), row.recognises) << row.name;
        transfer(row.pages);
        // The multi-page row expects 0 and passes at once; its file comes with finishScan().
        ASSERT_TRUE(waitUntil([&] { return static_cast<int>(listed.size()) == row.listedInScan; }))
            << row.name;

        session.setScanning(false);
        bool waited = false;
        // The function is called when the end has a recognition to wait for. The flag shows
        // whether that happened, which must be so for the recognising row alone.
        const ScanSession::Ending ending = session.finishScan([&] {
            waited = true;
            return true;
        });
        EXPECT_EQ(waited, row.recognises) << row.name;
        EXPECT_FALSE(session.recognition().isRunning()) << row.name;
        // Checked with no wait after finishScan(), so the open multi-page file must be listed by
        // the time that call returns.
        EXPECT_EQ(static_cast<int>(listed.size()), row.listedAtTheEnd) << row.name;
        EXPECT_EQ(ending.single, row.single) << row.name;
        EXPECT_EQ(ending.lostPagesText.isEmpty(), row.lost == 0) << row.name;
        if (row.lost > 0) {
            // The space behind the number keeps 2 from matching a text that begins with 20.
            EXPECT_TRUE(ending.lostPagesText.startsWith(QString::number(row.lost) + QLatin1Char(' ')))
                << row.name << ": " << ending.lostPagesText.toStdString();
        }
        // A second finishScan() with no new scan in between must have nothing left to report.
        EXPECT_TRUE(session.finishScan({}).lostPagesText.isEmpty()) << row.name << ": told once";
        for (const QString& file : listed)
            EXPECT_TRUE(QFileInfo::exists(file)) << row.name << ": " << file.toStdString();
    }
    // Only the recognising batch handed its files to workers, each once.
    ASSERT_TRUE(waitUntil([&] { return started().size() >= 2 && OcrQueue::runningWorkers() == 0; }));
    // Built from the files really in the recognising row's folder, each in the form of the
    // argument the worker receives.
    QStringList expected;
    for (const std::string& name : filesUnder(folder + "Ocr/"))
        expected << QStringLiteral("-filePath=") + folder + "Ocr/" + QString::fromStdString(name);
    QStringList handed = started();
    // The workers are processes of their own and may write their lines in any order. Comparing the
    // whole sorted list also reveals a file handed on twice.
    handed.sort();
    EXPECT_EQ(handed, expected);
}

TEST_F(SessionRoad, TheRecognitionWorkerStaysWhileAScanRuns) {
    // The address is compared, as a refused change must leave the very same recognition object in
    // place.
    const OcrQueue* before = &session.recognition();
    session.setScanning(true);
    EXPECT_FALSE(session.useOcrWorker(QStringLiteral("/bin/true")));
    EXPECT_EQ(&session.recognition(), before);
    session.setScanning(false);
    // Accepted once the transfers have ended, even though finishScan() has not been called yet.
    EXPECT_TRUE(session.useOcrWorker(QStringLiteral("/bin/true")));
}

// The folder's entries with their bytes, to see that a check leaves what is there.
std::vector<std::pair<QString, QByteArray>> contents(const QString& folder) {
    std::vector<std::pair<QString, QByteArray>> entries;
    // Hidden is needed to see names that begin with a dot, such as the probe-like file, and
    // sorting by name makes two lists comparable. Only this one level is read, not what lies
    // inside subfolders.
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        QFile file(entry.filePath());
        // A folder can't be opened as a file, so it is listed with empty bytes and compared by its
        // name.
        entries.emplace_back(entry.fileName(),
                             file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return entries;
}

class ScanFolderChecks : public testing::Test {
protected:
    void SetUp() override {
        // Nothing below makes sense without the temporary folder, so the test ends here if it
        // could not be made.
        ASSERT_TRUE(dir.isValid());
        // The path comes without a closing slash; root adds it so that names can be appended
        // directly.
        root = dir.path() + QStringLiteral("/");
        // What the user has there already: pages, a probe-like name, a folder named like ours.
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Cache")));
        write(root + QStringLiteral("VLScan001.jpg"), "page one");
        // Close to a probe's name on purpose: a check that cleaned up by pattern would delete it,
        // and the comparison of contents would show that.
        write(root + QStringLiteral(".vlprobe.keep"), "not ours");
        write(root + QStringLiteral("plain"), "a file, not a folder");
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The file is
    // closed, and its bytes are written out, when it goes out of scope.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Deletes the folder with everything in it when the fixture ends, so each test begins with the
    // same entries.
    QTemporaryDir dir;
    QString root;
};

TEST_F(ScanFolderChecks, WritableFolderAnswersNoReasonAndKeepsWhatIsThere) {
    const auto before = contents(root);
    // The same folder with and without the closing slash; both forms must be accepted.
    for (const QString& folder : {root, dir.path()}) {
        EXPECT_EQ(checkScanFolderWritable(folder), ScanRefusal::None) << folder.toStdString();
        // Compared after each form, so a probe left behind or a changed file is caught at the call
        // that caused it.
        EXPECT_EQ(contents(root), before);
    }
}

TEST_F(ScanFolderChecks, FolderThatCannotHoldFilesAnswersItsReason) {
    const auto before = contents(root);
    // The first path is the file itself, the second a folder that would have to be made beneath
    // it. Neither can hold a file.
    for (const QString& folder : {root + QStringLiteral("plain"), root + QStringLiteral("plain/sub/")})
        EXPECT_EQ(checkScanFolderWritable(folder), ScanRefusal::FolderNotWritable) << folder.toStdString();
    EXPECT_EQ(contents(root), before);
}

TEST_F(ScanFolderChecks, DiskSpaceIsMeasuredOnTheNearestExistingFolder) {
    // Two levels are missing, so looking at the direct parent is not enough: the search has to
    // climb from 2026 over Scans up to root.
    const QString missing = root + QStringLiteral("Scans/2026/");
    EXPECT_EQ(checkScanDiskSpace(root, 0), ScanRefusal::None);
    EXPECT_EQ(checkScanDiskSpace(missing, 0), ScanRefusal::None);
    // Measuring must not create the folder it was asked about.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // More than any volume has.
    const int64_t beyond = INT64_C(1) << 60;
    EXPECT_EQ(checkScanDiskSpace(root, beyond), ScanRefusal::LowDiskSpace);
    // The missing folder gives the same reason as root, and not one that says it doesn't exist.
    EXPECT_EQ(checkScanDiskSpace(missing, beyond), ScanRefusal::LowDiskSpace);
}

} // namespace
