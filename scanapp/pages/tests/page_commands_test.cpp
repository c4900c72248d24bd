// The page commands without widgets: their questions answered by the fake prompts (Yes, No, Escape,
// Enter), the user's files planted beside the listed ones and checked byte for byte after.
#include "PageCommands.h"

#include "FakeUserPrompts.h"
#include "immutable_file.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Button = QMessageBox::StandardButton;

struct Answer {
    const char* name;
    Button key;
    bool yes; // what the answer means for a question whose Yes destroys
};

// Escape and Enter as the real boxes take them; Enter takes No where Yes destroys.
const Answer kAnswers[] = {{"Yes", QMessageBox::Yes, true},
                           {"No", QMessageBox::No, false},
                           {"Escape", FakeUserPrompts::kEscape, false},
                           {"Enter", FakeUserPrompts::kEnter, false}};

class PageCommandsTest : public testing::Test {
protected:
    // A fatal assertion here makes the framework skip the test body. Paths are compared as plain
    // strings and used as map keys, so symbolic links are resolved before names are built on the
    // folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = QDir(dir.path()).canonicalPath();
    }

    // A file of its own bytes: a small picture of its own colour for a .png name, text else.
    QString plant(const QString& name, bool listed = true) {
        const QString path = folder + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (name.endsWith(".png")) {
            QImage picture(8, 6, QImage::Format_RGB32);
            picture.fill(QColor::fromRgb(uint(qHash(name)) | 0xFF000000u));
            EXPECT_TRUE(picture.save(path, "PNG"));
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(("bytes of " + name).toUtf8());
        }
        // The bytes are read back because the PNG writer decides them. The writing QFile above
        // lives in its own block, so it is closed and flushed before this read.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        planted[path] = bytes;
        // Files are appended, so a listed file's index is its place among the listed plant()
        // calls. place() changes the list and answers what changed; announce() then tells the
        // listeners. The two false arguments leave listed files where they are and set no current
        // item, but the new file comes out selected.
        if (listed) pages.announce(pages.place({path}, pages.count(), false, false));
        return path;
    }

    // Every planted file that should be there still is, byte for byte.
    void expectPlantedExcept(const QStringList& gone) {
        // Checks both directions: a path in gone must be off the disk, the others must have kept
        // their bytes. The ASSERT leaves just this helper, so the calling test goes on after it
        // fails.
        for (const auto& [path, bytes] : planted) {
            if (gone.contains(path)) {
                EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
                continue;
            }
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_EQ(file.readAll(), bytes) << path.toStdString();
        }
    }

    // plant() leaves the file it listed last selected, so the selection is cleared before the
    // wanted indexes are set.
    void select(const std::vector<int>& indexes) {
        pages.setAllSelected(false);
        for (int i : indexes)
            pages.setSelected(i, true);
    }

    FakeUserPrompts prompts;
    QTemporaryDir dir;
    QString folder;
    // Listed and unlisted files alike, by full path. A test that removes a file itself must erase
    // the entry, or expectPlantedExcept() reports it missing.
    std::map<QString, QByteArray> planted;
    PageList pages;
    // Declared after pages, which it works on: members are destroyed in reverse order, so the list
    // outlives the commands.
    PageCommands commands{pages, nullptr};
};

// ---- delete ----

class DeleteCommand : public PageCommandsTest, public testing::WithParamInterface<Answer> {};

// Selected: a file, a read-only file and a file of the same name in a folder that forbids deleting
// (an immutable file for root); a numbered neighbour and a listed file that is not selected stay.
TEST_P(DeleteCommand, DeletesOnlyAfterYesAndKeepsWhatCannotGo) {
    // The planting order gives the indexes: p1 is 0, p2 is 1, locked/p1 is 2, and p3 is 3, the
    // listed file left unselected.
    const QString page = plant("p1.png");
    const QString readOnly = plant("p2.png");
    // Removing a file needs write permission on its folder, not on the file, so mode 0444 does not
    // keep this one and it is expected to go.
    ASSERT_EQ(::chmod(readOnly.toUtf8().constData(), 0444), 0);
    const QString locked = plant("locked/p1.png");
    const QString other = plant("p3.png");
    plant("p1 (2).png", false);
    plant("p1.png.bak", false);
    // Permission bits do not stop root, so a read-only folder would keep nothing there; root needs
    // the immutable flag, and the test is skipped where that cannot be set.
    const bool root = ::geteuid() == 0;
    if (root) {
        if (!setImmutable(locked, true)) GTEST_SKIP() << "the file system here has no immutable files";
    } else {
        ASSERT_EQ(::chmod((folder + "/locked").toUtf8().constData(), 0555), 0);
    }
    select({0, 1, 2});
    QSignalSpy count(&pages, &PageList::countChanged);
    prompts.buttonAnswers = {GetParam().key};

    // The answer tells whether the user agreed, not whether the files went: with Yes it is true
    // although the locked file stays.
    EXPECT_EQ(commands.deleteFiles(pages.selectedIndexes()), GetParam().yes);

    // The lock is lifted before the ASSERTs below can return early; otherwise the temporary folder
    // could not be emptied.
    if (root) setImmutable(locked, false);
    ::chmod((folder + "/locked").toUtf8().constData(), 0755);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, QStringLiteral("Are you sure to delete selected file?"));
    EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::No);
    if (!GetParam().yes) {
        expectPlantedExcept({});
        EXPECT_EQ(pages.fileNames(), (QStringList{page, readOnly, locked, other}));
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(count.size(), 0);
        return;
    }
    // locked/p1.png shares its file name with the deleted p1.png, so its survival shows that the
    // two are told apart by full path.
    expectPlantedExcept({page, readOnly});
    EXPECT_EQ(pages.fileNames(), (QStringList{locked, other}));
    ASSERT_EQ(count.size(), 1);
    ASSERT_EQ(prompts.shown.size(), 1u) << "one box for every file kept";
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.shown[0].text, "These files could not be deleted and stay in the list:\n" + locked +
                                         ": " +
                                         (root ? "the file is protected against deletion"
                                               : "the folder does not allow deleting its files"));
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteCommand, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PageCommandsTest, DeletingAFileAlreadyGoneTakesItsItemWithoutAMessage) {
    const QString gone = plant("gone.png");
    const QString neighbour = plant("gone (2).png");
    // The file leaves the disk while its item stays at index 0. A file missing at deletion counts
    // as deleted: the item goes and nothing is reported as kept.
    ASSERT_TRUE(QFile::remove(gone));
    planted.erase(gone);
    commands.deleteListedFiles({0});
    EXPECT_EQ(pages.fileNames(), QStringList{neighbour});
    EXPECT_TRUE(prompts.shown.empty());
    expectPlantedExcept({});
}

TEST_F(PageCommandsTest, ManyFilesKeptAreNamedUpToTenAndCounted) {
    const bool root = ::geteuid() == 0;
    std::vector<int> all;
    for (int i = 0; i < 12; ++i) {
        const QString path = plant(QString("locked/k%1.png").arg(i));
        // When the flag cannot be set, it is cleared from the files planted so far before
        // skipping, so that the temporary folder can be removed.
        if (root && !setImmutable(path, true)) {
            for (const auto& entry : planted)
                setImmutable(entry.first, false);
            GTEST_SKIP() << "the file system here has no immutable files";
        }
        all.push_back(i);
    }
    if (!root) {
        ASSERT_EQ(::chmod((folder + "/locked").toUtf8().constData(), 0555), 0);
    }
    commands.deleteListedFiles(all);
    for (const auto& entry : planted)
        if (root) setImmutable(entry.first, false);
    ::chmod((folder + "/locked").toUtf8().constData(), 0755);
    EXPECT_EQ(pages.count(), 12);
    ASSERT_EQ(prompts.shown.size(), 1u);
    const QStringList lines = prompts.shown[0].text.split('\n');
    // The 12 lines are not one per file: they are the heading, ten names and the closing count,
    // where 12 - 10 gives the 2.
    ASSERT_EQ(lines.size(), 12) << "the heading, ten files and the rest counted";
    EXPECT_EQ(lines.last(), QStringLiteral("and 2 more"));
    expectPlantedExcept({});
}

// ---- close ----

struct CloseCase {
    const char* name;
    bool all;       // Close all instead of closing the selection
    bool cachePage; // a scanned page not saved yet is among those closed
};

// Four cases combined with four answers make sixteen runs. The cases without a question get the
// answers too, and there they must make no difference.
class CloseCommand : public PageCommandsTest,
                     public testing::WithParamInterface<std::tuple<CloseCase, Answer>> {};

TEST_P(CloseCommand, AsksAboutUnsavedScansAndNeverTouchesFiles) {
    const CloseCase& c = std::get<0>(GetParam());
    const Answer& answer = std::get<1>(GetParam());
    const QString cache = folder + "/cache";
    const QString user = plant("page.png");
    // The file is called scan1.png in both variants and just its folder differs, so the question
    // depends on the file lying below the cache folder.
    const QString scan = plant(c.cachePage ? "cache/scan1.png" : "scan1.png");
    const QString kept = plant("kept.png");
    plant("page (2).png", false);
    plant("cache/scan2.png", false);
    select({0, 1});
    prompts.buttonAnswers = {answer.key};

    bool closed = false;
    if (c.all) {
        std::vector<int> every{0, 1, 2};
        // Closing all takes two steps, the question first and closeAll() after it, while close()
        // below asks and closes in one call.
        closed = commands.confirmClosingUnsavedScans(every, cache);
        if (closed) commands.closeAll();
    } else {
        closed = commands.close(pages.selectedIndexes(), cache);
    }

    const bool asked = c.cachePage;
    ASSERT_EQ(prompts.questions.size(), asked ? 1u : 0u);
    if (asked) {
        EXPECT_EQ(prompts.questions[0].text,
                  QStringLiteral("Scanned pages not saved: 1.\nOnce closed, they are "
                                 "deleted when the program ends. Close them?"));
        EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::No);
    }
    const bool goes = !asked || answer.yes;
    EXPECT_EQ(closed, goes);
    const QStringList expected = !goes   ? QStringList{user, scan, kept}
                                 : c.all ? QStringList()
                                         : QStringList{kept};
    EXPECT_EQ(pages.fileNames(), expected);
    // Even after Yes the scan is still on the disk: closing takes items off the list and leaves
    // the files alone.
    expectPlantedExcept({});
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseCommand,
                         testing::Combine(testing::Values(CloseCase{"Selection", false, false},
                                                          CloseCase{"SelectionWithScan", false, true},
                                                          CloseCase{"All", true, false},
                                                          CloseCase{"AllWithScan", true, true}),
                                          testing::ValuesIn(kAnswers)),
                         [](const testing::TestParamInfo<std::tuple<CloseCase, Answer>>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST_F(PageCommandsTest, ClearedCacheTakesOnlyItsPagesOffTheList) {
    const QString cache = folder + "/cache";
    const QString user = plant("page.png");
    plant("cache/scan1.png");
    // Its path begins with the same characters as the cache folder's, so a comparison without the
    // separating slash would take it for a cache page.
    const QString other = plant("cache-like/scan2.png");
    plant("cache/scan3.png");
    pages.setCurrent(3);
    QSignalSpy current(&pages, &PageList::currentChanged);
    commands.closeCachePages(cache);
    EXPECT_EQ(pages.fileNames(), (QStringList{user, other}));
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), -1);
    EXPECT_TRUE(prompts.questions.empty());
    expectPlantedExcept({});
}

// ---- insert ----

struct InsertCase {
    const char* name;
    const char* answerName;
    Button key;
    bool moved;
};

class InsertListedQuestion : public PageCommandsTest, public testing::WithParamInterface<InsertCase> {};

// Moving a listed file keeps everything: Enter takes Yes.
TEST_P(InsertListedQuestion, MovesOnYesAndEnter) {
    const QString a = plant("a.png");
    const QString b = plant("b.png");
    const QString c = plant("c.png");
    prompts.buttonAnswers = {GetParam().key};
    // Position 3 is the end of a list of three. The command answers 0 whether or not the file
    // moves: declining the move is not a failure.
    EXPECT_EQ(commands.insert({a}, 3, true, true), 0);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text,
              QStringLiteral("file have been loaded, do you want to move to end?"));
    EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::Yes);
    EXPECT_EQ(pages.fileNames(), GetParam().moved ? (QStringList{b, c, a}) : (QStringList{a, b, c}));
    // Whatever the answer, the file asked for becomes current and is the one selected item; its
    // index is 2 when moved and 0 when not.
    EXPECT_EQ(pages.currentFileName(), a);
    EXPECT_EQ(pages.selectedIndexes(), std::vector<int>{pages.indexOf(a)});
    expectPlantedExcept({});
}

INSTANTIATE_TEST_SUITE_P(Answers, InsertListedQuestion,
                         testing::Values(InsertCase{"Yes", "Yes", QMessageBox::Yes, true},
                                         InsertCase{"No", "No", QMessageBox::No, false},
                                         InsertCase{"Escape", "Escape", FakeUserPrompts::kEscape, false},
                                         InsertCase{"Enter", "Enter", FakeUserPrompts::kEnter, true}),
                         [](const testing::TestParamInfo<InsertCase>& info) {
                             return std::string(info.param.name);
                         });

// Where new and listed files land, and what becomes current and selected.
struct PlaceCase {
    const char* name;
    QStringList start;    // listed before
    // A leading '!' marks a name that is not planted for the insertion: "!missing.png" has no
    // file, and "!x.png" repeats the path planted as "x.png" just before.
    QStringList inserted; // names inserted
    int pos;
    bool setCurrent;
    QStringList after;
    int current; // -1: none
    int answer;  // of the command
};

class InsertAtPositions : public PageCommandsTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(InsertAtPositions, PlacesNewFilesTogetherSelected) {
    const PlaceCase& c = GetParam();
    for (const QString& name : c.start)
        plant(name);
    QStringList names;
    for (const QString& name : c.inserted)
        names << (name.startsWith('!') ? folder + "/" + name.mid(1) : plant(name, false));
    EXPECT_EQ(commands.insert(names, c.pos, false, c.setCurrent), c.answer);
    QStringList after;
    for (const QString& path : pages.fileNames())
        after << QFileInfo(path).fileName();
    EXPECT_EQ(after, c.after);
    // The last file inserted becomes current: AtFront puts x at 0 and y at 1, so current is 1.
    // With setCurrent false it stays -1, as plant() sets none.
    EXPECT_EQ(pages.current(), c.current);
    expectPlantedExcept({});
}

// In a list of one file, position 1 appends while 2 is refused with 3 and changes nothing. One
// usable name out of three is enough for the answer 0, as MissingAndRepeatedPassedOver shows.
INSTANTIATE_TEST_SUITE_P(
    Positions, InsertAtPositions,
    testing::Values(
        PlaceCase{"AtFront",
                  {"a.png", "b.png"},
                  {"x.png", "y.png"},
                  0,
                  true,
                  {"x.png", "y.png", "a.png", "b.png"},
                  1,
                  0},
        PlaceCase{"InTheMiddle", {"a.png", "b.png"}, {"x.png"}, 1, false, {"a.png", "x.png", "b.png"}, -1, 0},
        PlaceCase{"AtTheEnd", {"a.png"}, {"x.png"}, 1, true, {"a.png", "x.png"}, 1, 0},
        PlaceCase{"IntoEmpty", {}, {"x.png"}, 0, true, {"x.png"}, 0, 0},
        PlaceCase{"PastTheEndRefused", {"a.png"}, {"x.png"}, 2, true, {"a.png"}, -1, 3},
        PlaceCase{"MissingAndRepeatedPassedOver",
                  {"a.png"},
                  {"!missing.png", "x.png", "!x.png"},
                  0,
                  true,
                  {"x.png", "a.png"},
                  0,
                  0},
        PlaceCase{"NotAnImage", {"a.png"}, {"notes.txt"}, 0, true, {"a.png"}, -1, 3}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(PageCommandsTest, OnlyUnsupportedFilesAreToldOnce) {
    EXPECT_EQ(commands.insert({folder + "/missing.png", folder}, 0, true, true), 3);
    EXPECT_EQ(prompts.shownTexts(), QStringList{"unsupported file format"});
    // An empty list of names also answers 3, but brings no message: the count of shown boxes stays
    // at 1.
    EXPECT_EQ(commands.insert({}, 0, true, true), 3);
    EXPECT_EQ(prompts.shown.size(), 1u);
}

// ---- move, sort, rotation ----

TEST_F(PageCommandsTest, MoveSortAndMoveToKeepTheCurrentItemOnItsFile) {
    QStringList p;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
        p << plant(name);
    pages.setCurrent(1);
    // Position 5 is the slot behind the last of five items. The unlisted path is passed over and
    // does not spoil the answer 0.
    EXPECT_EQ(commands.move({p[1], folder + "/none.png"}, 5), 0);
    EXPECT_EQ(pages.fileNames(), (QStringList{p[0], p[2], p[3], p[4], p[1]}));
    EXPECT_EQ(pages.currentFileName(), p[1]);
    EXPECT_EQ(commands.move({p[1]}, 6), 3);
    EXPECT_EQ(commands.move({folder + "/none.png"}, 0), 3);
    // The position counts after the files are taken out: a c d e b without e and d is a c b, and
    // both go in at 0 in the order given.
    EXPECT_EQ(commands.moveTo({p[4], p[3]}, 0), 0);
    EXPECT_EQ(pages.fileNames(), (QStringList{p[4], p[3], p[0], p[2], p[1]}));
    // move() accepted 5 for a list of five, but moveTo() refuses it: with one file taken out, 4 is
    // the last slot.
    EXPECT_EQ(commands.moveTo({p[0]}, 5), 3);
    // The first, third and fifth items come first, then the fourth and second: e d a c b gives e a
    // b, then c d. The nearly alphabetical result is chance.
    commands.sort();
    EXPECT_EQ(pages.fileNames(), (QStringList{p[4], p[0], p[1], p[2], p[3]}));
    EXPECT_EQ(pages.currentFileName(), p[1]);
    expectPlantedExcept({});
}

TEST_F(PageCommandsTest, ARotatedFileIsMadeAgainAndTellsWhetherItIsShown) {
    const QString a = plant("a.png");
    const QString b = plant("b.png");
    pages.setCurrent(1);
    QStringList changedFiles;
    QObject::connect(&pages, &PageList::changed,
                     [&](const PageChange& change) { changedFiles += change.fileChanged; });
    // The answer tells whether the rotated file is the current one. a is listed but not current,
    // so it is false though the change is announced; an unlisted path gives false and names no
    // file.
    EXPECT_FALSE(commands.fileRotated(a));
    EXPECT_TRUE(commands.fileRotated(b));
    EXPECT_FALSE(commands.fileRotated(folder + "/none.png"));
    EXPECT_EQ(changedFiles, (QStringList{a, b}));
}

} // namespace
