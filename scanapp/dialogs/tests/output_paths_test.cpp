/*
 * Runs tables of cases through the functions that turn a chosen path into the path a save or an
 * export writes to. The save rows fix the suffix, the clock and the dated sub folder; the export
 * rows fix how a chosen path splits into folder and name, and how that name is then numbered
 * across files and pages. Every function gets its inputs as plain arguments, the time included, so
 * a row alone decides what is expected. The PrintTo overloads let a failing row name its input.
 */
#include "OutputPaths.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SaveAsCase {
    const char* chosen;
    const char* suffix;
    bool subFolder;
    const char* path;
    // Empty when the save needs no new folder.
    const char* folderToCreate;
};

void PrintTo(const SaveAsCase& c, std::ostream* os) {
    *os << c.chosen << (c.subFolder ? " dated" : "");
}

class SaveAsTarget : public testing::TestWithParam<SaveAsCase> {};

TEST_P(SaveAsTarget, FollowsTheNameTheFilterAndTheClock) {
    const SaveAsCase& c = GetParam();
    // The single-digit month, day, minute and second show the zero padding: the folder becomes
    // 24-03-05 14.07.09, with dots in the time because a colon is not allowed in file names
    // everywhere.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Starts non-empty so that the rows expecting no folder prove that the function clears the
    // output instead of leaving it untouched.
    QString folderToCreate = QStringLiteral("stale");
    EXPECT_EQ(saveAsTargetPath(QString::fromUtf8(c.chosen), QString::fromUtf8(c.suffix), c.subFolder, now,
                               &folderToCreate),
              QString::fromUtf8(c.path));
    EXPECT_EQ(folderToCreate, QString::fromUtf8(c.folderToCreate));
}

// The suffix is compared with case here: a.PNG does not count as ending in .png and becomes
// a.PNG.png. A double slash collapses to one, and a bare name without a folder yields an empty
// path.
INSTANTIATE_TEST_SUITE_P(Table, SaveAsTarget,
                         testing::Values(SaveAsCase{"/d/a", ".png", false, "/d/a.png", ""},
                                         SaveAsCase{"/d/a.png", ".png", false, "/d/a.png", ""},
                                         SaveAsCase{"/d/a.PNG", ".png", false, "/d/a.PNG.png", ""},
                                         SaveAsCase{"/d//e/a", ".png", false, "/d/e/a.png", ""},
                                         SaveAsCase{"/d/a", "", false, "/d/a", ""},
                                         SaveAsCase{"/d/a", ".png", true, "/d/24-03-05 14.07.09/a.png",
                                                    "/d/24-03-05 14.07.09"},
                                         SaveAsCase{"a.png", ".png", false, "", ""}));

struct ExportTargetCase {
    const char* chosen;
    const char* suffix;
    const char* folder;
    const char* name;
};

void PrintTo(const ExportTargetCase& c, std::ostream* os) {
    *os << c.chosen << " " << c.suffix;
}

class ExportTargetFrom : public testing::TestWithParam<ExportTargetCase> {};

TEST_P(ExportTargetFrom, StripsTheFormatsSuffixInAnyCase) {
    const ExportTargetCase& c = GetParam();
    const ExportTarget target = exportTargetFrom(QString::fromUtf8(c.chosen), QString::fromUtf8(c.suffix));
    EXPECT_EQ(target.folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(target.name, QString::fromUtf8(c.name));
}

// At most the format's own suffix comes off, so a.b.tif leaves a.b and scan.png stays whole under
// .jpg. The folder keeps its closing slash; a name without a folder leaves both parts empty.
INSTANTIATE_TEST_SUITE_P(Table, ExportTargetFrom,
                         testing::Values(ExportTargetCase{"/x/scan.JPG", ".jpg", "/x/", "scan"},
                                         ExportTargetCase{"/x/scan.png", ".jpg", "/x/", "scan.png"},
                                         ExportTargetCase{"/x/scan", ".jpg", "/x/", "scan"},
                                         ExportTargetCase{"/x/a.b.tif", ".tif", "/x/", "a.b"},
                                         ExportTargetCase{"/x/scan.jpg", "", "/x/", "scan.jpg"},
                                         ExportTargetCase{"scan.jpg", ".jpg", "", ""}));

struct ExportNamesCase {
    const char* what;
    // Needs at least one entry, because the test reads front().
    std::vector<int> pagesPerFile;
    QStringList names;
};

void PrintTo(const ExportNamesCase& c, std::ostream* os) {
    *os << c.what;
}

class ExportNames : public testing::TestWithParam<ExportNamesCase> {};

// Names one file per page the way the worker walks its files and pages.
TEST_P(ExportNames, CountAcrossFilesAndPages) {
    const ExportNamesCase& c = GetParam();
    // Decided once for the whole export: {1} stays plain scan.jpg, while {3} and {1, 1, 1} are
    // both numbered.
    const bool numbered = exportNumbersFiles(int(c.pagesPerFile.size()), c.pagesPerFile.front());
    QStringList names;
    // Declared outside both loops so that numbers run on from file to file: {2, 2} gives 001 to
    // 004. Restarting per file would produce the same names twice.
    int counter = 1;
    for (int pages : c.pagesPerFile)
        for (int page = 0; page < pages; ++page)
            names << exportFilePath(QStringLiteral("/out/"), QStringLiteral("scan"), QStringLiteral(".jpg"),
                                    numbered, counter++);
    EXPECT_EQ(names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportNames,
    testing::Values(
        ExportNamesCase{"one page", {1}, {"/out/scan.jpg"}},
        ExportNamesCase{
            "three one-page files", {1, 1, 1}, {"/out/scan001.jpg", "/out/scan002.jpg", "/out/scan003.jpg"}},
        ExportNamesCase{"two two-page files",
                        {2, 2},
                        {"/out/scan001.jpg", "/out/scan002.jpg", "/out/scan003.jpg", "/out/scan004.jpg"}},
        ExportNamesCase{
            "one three-page file", {3}, {"/out/scan001.jpg", "/out/scan002.jpg", "/out/scan003.jpg"}}));

// Three digits are a minimum width, not a limit, so 1234 is neither cut nor wrapped.
TEST(ExportNames, CounterGrowsPastThreeDigits) {
    EXPECT_EQ(exportFilePath("/o/", "p", ".tif", true, 1234), QStringLiteral("/o/p1234.tif"));
}

} // namespace
