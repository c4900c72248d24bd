/*
 * Checks which files deleteOldLogs removes from a log folder, and which it must leave alone. Each
 * test builds its own folder, gives files a chosen modification time and passes in a fixed current
 * time, so the results do not depend on the day the tests run. What remains on disk afterwards is
 * the only thing checked, as the function's result is not looked at.
 */
#include "OldLogs.h"

#include "CoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <private_user_folders.h>

namespace {

// The log folders are made in the test's private temporary folder.
class OldLogs : public PrivateFoldersTest {};

// A file whose last change lies `daysAgo` calendar days before `now` (at noon of that day).
void writeAged(const QString& path, const QDateTime& now, int daysAgo) {
    // The content goes in first, because writing afterwards would set the modification time back
    // to the present.
    writeFileBytes(path, "log line\r\n");
    QFile file(path);
    // A failed ASSERT here leaves only this helper; the calling test records the failure but
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(now.date().addDays(-daysAgo), QTime(12, 0)),
                                 QFileDevice::FileModificationTime));
}

TEST_F(OldLogs, DeletesLogFilesOlderThanFourteenDaysAndNothingElse) {
    const QString folder = newFolder();
    const QDateTime now(QDate(2026, 5, 20), QTime(0, 30));
    writeAged(folder + QStringLiteral("14days.log"), now, 14);
    writeAged(folder + QStringLiteral("15days.log"), now, 15);
    writeAged(folder + QStringLiteral("today.log"), now, 0);
    writeAged(folder + QStringLiteral("capitals.LOG"), now, 40);
    writeAged(folder + QStringLiteral("crash.dmp"), now, 40);
    writeAged(folder + QStringLiteral("old.log.txt"), now, 40);
    writeAged(folder + QStringLiteral("200days.log"), now, 200);
    deleteOldLogs(folder, now);
    // Counting back from 20 May, 14 days gives 6 May, which stays, and 15 days gives 5 May, which
    // goes. The 40-day-old capitals.LOG stays too, so the ending is matched by case.
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"14days.log", "capitals.LOG", "crash.dmp",
                                                            "old.log.txt", "today.log"}));
}

TEST_F(OldLogs, CalendarDaysCountNotHours) {
    const QString folder = newFolder();
    // Changed late on the fifteenth day before, checked just after midnight: 14 days and a few
    // minutes by the clock, but 15 calendar days.
    const QDateTime now(QDate(2026, 5, 20), QTime(0, 5));
    const QString path = folder + QStringLiteral("late.log");
    writeFileBytes(path, "x");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2026, 5, 5), QTime(23, 55)), QFileDevice::FileModificationTime));
    file.close();
    deleteOldLogs(folder, now);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(OldLogs, LeavesLinksAndSubFoldersAndAcceptsAMissingFolder) {
    const QString folder = newFolder();
    const QDateTime now(QDate(2026, 5, 20), QTime(12, 0));
    // The target lies in a second folder and is past the age limit, so a deletion that followed
    // the link would show.
    const QString elsewhere = newFolder() + QStringLiteral("target.log");
    writeAged(elsewhere, now, 30);
    ASSERT_TRUE(QFile::link(elsewhere, folder + QStringLiteral("link.log")));
    QDir(folder).mkdir(QStringLiteral("sub.log"));
    deleteOldLogs(folder, now);
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("link.log")).isSymLink());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("sub.log")).isDir());
    // No expectation follows these two calls: the test passes if both simply return.
    deleteOldLogs(folder + QStringLiteral("missing/"), now);
    deleteOldLogs(QString(), now);
}

} // namespace
