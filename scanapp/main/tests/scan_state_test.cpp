// The main window's scan state: where the pages of a scan go, and the checks of a scan's folder.
#include "ScanState.h"

#include "shared/InsertPosition.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

// One call of insertionPosition with its answer. An expected value of -1 means the page is
// appended, while 0 up to itemCount is an index to insert at.
struct PlaceRow {
    const char* name;
    // A plain int, so that rows can also hold values that match no button, such as 7 and -1.
    int choice;
    // Counts from zero; -1 stands for no current item.
    int currentIndex;
    int itemCount;
    int expected;
};

// With five items and the current one at 2, "before" gives 2 and "after" gives 3. With the current
// one at 4, "after" gives 5, one past the last index, which is still a place to insert at and
// differs from the -1 for appending.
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

// A scan described by the calls that start it and by what the state must answer afterwards.
struct ScanRow {
    const char* name;
    // Runs on a fresh state and may make several calls, so a row can also cover what an earlier
    // scan leaves behind.
    std::function<void(ScanState&)> start;
    int pages;
    ScanState::Mode mode;
    bool single;
    std::vector<int> positions; // of the pages, in the order they are listed
};

TEST(ScanStateTable, EveryScanListsItsPagesInPlace) {
    const ScanRow rows[] = {
        {"nothing started: appended", [](ScanState&) {}, 2, ScanState::NoScan, false, {-1, -1}},
        {"cache scan",
         [](ScanState& s) { s.startCacheScan(false); },
         2,
         ScanState::CacheScan,
         false,
         {-1, -1}},
        {"single cache scan",
         [](ScanState& s) { s.startCacheScan(true); },
         1,
         ScanState::CacheScan,
         true,
         {-1}},
        {"insertion at 2",
         [](ScanState& s) { s.startCacheScan(false, 2); },
         3,
         ScanState::CacheScan,
         false,
         {2, 3, 4}},
        {"insertion at the front",
         [](ScanState& s) { s.startCacheScan(false, 0); },
         2,
         ScanState::CacheScan,
         false,
         {0, 1}},
        {"batch after an insertion appends",
         [](ScanState& s) {
             // The batch start has to drop both the single flag and the position 2, or the row
             // would see true and {2, 3}.
             s.startCacheScan(true, 2);
             s.startBatchScan();
         },
         2,
         ScanState::BatchScan,
         false,
         {-1, -1}},
        {"cache scan after an insertion appends",
         [](ScanState& s) {
             // After one page the next place would be 3; a start without a position must forget it
             // and give -1.
             s.startCacheScan(false, 2);
             s.takePagePosition();
             s.startCacheScan(false);
         },
         1,
         ScanState::CacheScan,
         false,
         {-1}},
        // "Continue scanning" enables the device again without a new start: the insertion goes on.
        {"continued insertion",
         [](ScanState& s) {
             // The two pages taken here use places 1 and 2, so the loop below gets 3 and 4.
             s.startCacheScan(false, 1);
             s.takePagePosition();
             s.takePagePosition();
         },
         2,
         ScanState::CacheScan,
         false,
         {3, 4}},
    };
    for (const ScanRow& row : rows) {
        ScanState state;
        row.start(state);
        EXPECT_EQ(state.mode(), row.mode) << row.name;
        EXPECT_EQ(state.isSingleScan(), row.single) << row.name;
        // Starting only chooses the mode and the place; it doesn't by itself count as scanning.
        EXPECT_FALSE(state.isScanning()) << row.name;
        std::vector<int> positions;
        // Each take moves an insertion on by one, so the number and order of calls matter. When
        // appending, the answer stays -1.
        for (int i = 0; i < row.pages; ++i)
            positions.push_back(state.takePagePosition());
        EXPECT_EQ(positions, row.positions) << row.name;
    }
}

// The folder's entries with their bytes, to see that a check leaves what is there.
std::vector<std::pair<QString, QByteArray>> contents(const QString& folder) {
    std::vector<std::pair<QString, QByteArray>> entries;
    // Hidden entries are included so that a leftover dot file would show up, and sorting by name
    // makes two listings comparable. Subfolders are listed but not entered.
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        QFile file(entry.filePath());
        // A folder can't be opened as a file, so it is recorded with empty bytes.
        entries.emplace_back(entry.fileName(),
                             file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return entries;
}

class ScanFolderChecks : public testing::Test {
protected:
    void SetUp() override {
        // Without a valid folder the path is empty and root would become "/", so the setup must
        // stop before it writes anything.
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
        // What the user has there already: pages, a probe-like name, a folder named like ours.
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Cache")));
        write(root + QStringLiteral("VLScan001.jpg"), "page one");
        write(root + QStringLiteral(".vlprobe.keep"), "not ours");
        write(root + QStringLiteral("plain"), "a file, not a folder");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A failed assertion leaves only this helper, but as a fatal failure during SetUp it still
        // keeps the test body from running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(ScanFolderChecks, WritableFolderAnswersNoReasonAndKeepsWhatIsThere) {
    const auto before = contents(root);
    // The same folder with and without the trailing slash.
    for (const QString& folder : {root, dir.path()}) {
        EXPECT_EQ(checkScanFolderWritable(folder), ScanRefusal::None) << folder.toStdString();
        EXPECT_EQ(contents(root), before);
    }
}

TEST_F(ScanFolderChecks, FolderThatCannotHoldFilesAnswersItsReason) {
    const auto before = contents(root);
    // The second path lies below a regular file, so that folder can't be created either.
    for (const QString& folder : {root + QStringLiteral("plain"), root + QStringLiteral("plain/sub/")})
        EXPECT_EQ(checkScanFolderWritable(folder), ScanRefusal::FolderNotWritable) << folder.toStdString();
    EXPECT_EQ(contents(root), before);
}

TEST_F(ScanFolderChecks, DiskSpaceIsMeasuredOnTheNearestExistingFolder) {
    const QString missing = root + QStringLiteral("Scans/2026/");
    EXPECT_EQ(checkScanDiskSpace(root, 0), ScanRefusal::None);
    EXPECT_EQ(checkScanDiskSpace(missing, 0), ScanRefusal::None);
    // Measuring must not create the folder it was asked about.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // More than any volume has.
    const int64_t beyond = INT64_C(1) << 60;
    // The amount is 2 to the power of 60 bytes, so the refusal doesn't depend on the machine
    // running the test.
    EXPECT_EQ(checkScanDiskSpace(root, beyond), ScanRefusal::LowDiskSpace);
    EXPECT_EQ(checkScanDiskSpace(missing, beyond), ScanRefusal::LowDiskSpace);
}

} // namespace
