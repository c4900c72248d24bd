// The save commands without the window: a fake window side (the save dialog's answers, the page
// list, the recognition wait) and the prompt seam faked, real writes into a folder where the user's
// files were planted first (the same name, numbered neighbours, a symbolic link to a file, a
// read-only file), each checked byte for byte after. Also the window's closing: its question and the
// cache pages it removes.
#include "SaveCommands.h"
#include "DocumentRecognition.h"
#include "SaveRules.h"
#include "WindowClosing.h"

#include "CoreTestSupport.h"
#include "shared/ConfigAccess.h"
#include "shared/tests/config_test_support.h"

#include <FakeUserPrompts.h>
#include <VLImgFmt.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = SavePlan::Kind;

// What a folder holds: each entry's bytes, a link as "-> its target".
std::map<std::string, std::string> snapshot(const QString& folder) {
    std::map<std::string, std::string> entries;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const std::string name = info.fileName().toStdString();
        if (info.isSymLink())
            entries[name] = "-> " + info.symLinkTarget().toStdString();
        else if (info.isDir())
            entries[name] = "<folder>";
        else
            entries[name] = readFileBytes(info.filePath());
    }
    return entries;
}

// The window as the save commands see it, with scripted answers.
class FakeSaveHost : public SaveHost {
public:
    std::optional<ChosenName> chooseName(bool copy, const QString& folder) override {
        dialogs.push_back({copy, folder});
        return answer;
    }
    bool waitForRecognition(const QStringList& files) override {
        waitedFor << files;
        return !recognising;
    }
    QStringList listedFiles() const override { return listed; }
    void forgetMousePress() override { ++mousePressesForgotten; }
    void shownPageWritten(Kind kind, const QString& target) override { written.push_back({kind, target}); }
    void showStatus(const QString& text, bool error) override { status.push_back({text, error}); }
    QWidget* boxParent() const override { return nullptr; }
    // The busy box: the work runs here, with Cancel pressed at once when `cancelBusyBox` says so.
    std::optional<int> runBehindBusyBox(const QString& text, const LongWork& work) override {
        busyTexts << text;
        const std::atomic<bool> stop{cancelBusyBox};
        const int result = work(stop);
        if (cancelBusyBox && result != 0) return std::nullopt;
        return result;
    }

    std::optional<ChosenName> answer; // nothing: the dialog's Escape
    bool cancelBusyBox = false;
    QStringList busyTexts;
    bool recognising = false;
    QStringList listed;

    std::vector<std::pair<bool, QString>> dialogs; // copy, folder
    QStringList waitedFor;
    int mousePressesForgotten = 0;
    std::vector<std::pair<Kind, QString>> written;
    std::vector<std::pair<QString, bool>> status;
};

// A folder of the user's with files planted, a cache folder beside it, and a page to save.
class PlantedFolder : public testing::Test {
protected:
    void SetUp() override {
        removeConfigFolder();
        root = newFolder();
        user = root + "user/";
        cache = root + "Cache/";
        ASSERT_TRUE(QDir().mkpath(user));
        ASSERT_TRUE(QDir().mkpath(cache));
        setCfgString("save", "cachePath", cache);
        page = makePage(3, 60, 40, true);
        // The user's files: the same name, its numbered neighbours, a link to it, a read-only file.
        writeFileBytes(user + "scan.png", "the user's scan");
        writeFileBytes(user + "scan_1.png", "neighbour one");
        writeFileBytes(user + "scan (2).png", "neighbour two");
        ASSERT_EQ(::symlink("scan.png", (user + "link.png").toUtf8().constData()), 0);
        // The read-only file is a picture, so that it can be shown and its save refused.
        ASSERT_EQ(saveOrOcrImage(page.get(), nullptr, false, (user + "locked.png").toUtf8().constData()), 0);
        ASSERT_EQ(::chmod((user + "locked.png").toUtf8().constData(), 0444), 0);
        cachePage = cache + "0123456789abcdef0123456789abcdef.png";
        ASSERT_EQ(saveOrOcrImage(page.get(), nullptr, false, cachePage.toUtf8().constData()), 0);
        cacheBytes = readFileBytes(cachePage);
        before = snapshot(user);
    }
    void TearDown() override {
        ::chmod((user + "locked.png").toUtf8().constData(), 0644);
        removeConfigFolder();
    }

    // The file shown from its item at index 0, as it is on disk.
    ShownPage& shown(const QString& file) {
        shownPage.open(0, file);
        return shownPage;
    }
    // The folder's entries as planted, but for the one given (absent from the map: expected gone).
    std::map<std::string, std::string> plantedExcept(const std::string& name) const {
        std::map<std::string, std::string> expected = before;
        expected.erase(name);
        return expected;
    }

    FakeUserPrompts prompts;
    FakeSaveHost host;
    SaveCommands commands{host};
    ShownPage shownPage;
    QString root, user, cache, cachePage;
    std::string cacheBytes;
    ImagePtr page;
    std::map<std::string, std::string> before;
};

// How the save dialog is answered.
enum class Dialog { Escape, Enter, Replace };

struct ChosenNameCase {
    const char* name;
    bool copy;          // Save As; else Save of a cache page without auto-save
    Dialog dialog;      // Enter: the name accepted, the replace question not agreed to
    const char* chosen; // the name typed, in the user's folder
    bool listed;        // the name is also a listed page
    bool recognising;   // a worker still recognises the target
    bool writes;        // the page reaches the file
    const char* box;    // the box shown (empty: none)
};

void PrintTo(const ChosenNameCase& c, std::ostream* os) {
    *os << c.name;
}

class ChosenNameSave : public PlantedFolder, public testing::WithParamInterface<ChosenNameCase> {};

TEST_P(ChosenNameSave, WritesOnlyWhatTheUserAgreedToAndLeavesTheRestAsItWas) {
    const ChosenNameCase& c = GetParam();
    const QString target = user + c.chosen;
    if (c.dialog != Dialog::Escape)
        host.answer = SaveHost::ChosenName{target, false, c.dialog == Dialog::Replace};
    host.listed = QStringList{cachePage};
    if (c.listed) host.listed << target;
    host.recognising = c.recognising;

    const bool written = c.copy ? commands.saveCopy(page.get(), false)
                                : commands.saveShown(shown(cachePage), {false, false, false});

    EXPECT_EQ(written, c.writes);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].first, c.copy);
    const QString box = QString(c.box).contains("%1") ? QString(c.box).arg(target) : QString(c.box);
    EXPECT_EQ(prompts.shownTexts().join("|"), box);
    EXPECT_EQ(readFileBytes(cachePage), cacheBytes);
    // The link stays a link: the file it leads to takes the page.
    const std::string changed = !c.writes ? "" : QString(c.chosen) == "link.png" ? "scan.png" : c.chosen;
    std::map<std::string, std::string> after = snapshot(user);
    if (c.writes) {
        ASSERT_TRUE(after.count(changed));
        EXPECT_EQ(pageWidths(user + QString::fromStdString(changed)), std::vector<uint32_t>{60});
        after.erase(changed);
    }
    EXPECT_EQ(after, plantedExcept(changed));
    // A save moves the shown page's item to its new file; a copy leaves the list alone.
    if (c.writes && !c.copy) {
        ASSERT_EQ(host.written.size(), 1u);
        EXPECT_EQ(host.written[0].first, Kind::ChosenName);
        EXPECT_EQ(host.written[0].second, target);
    } else {
        EXPECT_TRUE(host.written.empty());
    }
    // Once a name was chosen, a Save remembers it even when the write did not happen.
    EXPECT_EQ(shownPage.saveAsPath(), !c.copy && c.dialog != Dialog::Escape ? target : QString());
    // A save leaves the shown page in the file written; no write leaves it where it was.
    if (!c.copy) {
        EXPECT_EQ(shownPage.file(), c.writes ? target : cachePage);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChosenNameSave,
    testing::Values(ChosenNameCase{"EscapeWritesNothing", false, Dialog::Escape, "new.png", false, false,
                                   false, ""},
                    ChosenNameCase{"EnterOnANewName", false, Dialog::Enter, "new.png", false, false, true,
                                   "save succeed"},
                    ChosenNameCase{"EnterOnTheSameNameKeepsTheFile", false, Dialog::Enter, "scan.png", false,
                                   false, false, "save image doc failed: A file of that name already exists"},
                    ChosenNameCase{"ReplaceAgreed", false, Dialog::Replace, "scan.png", false, false, true,
                                   "save succeed"},
                    ChosenNameCase{"ReplaceThroughALink", false, Dialog::Replace, "link.png", false, false,
                                   true, "save succeed"},
                    ChosenNameCase{"ReadOnlyIsNeverReplaced", false, Dialog::Replace, "locked.png", false,
                                   false, false, "save image doc failed: no write permission for %1"},
                    ChosenNameCase{"AListedNameIsRefused", false, Dialog::Replace, "scan.png", true, false,
                                   false, "find savePath in thumbnail"},
                    ChosenNameCase{"RecognitionNotEndedWritesNothing", false, Dialog::Replace, "scan.png",
                                   false, true, false, ""},
                    ChosenNameCase{"CopyEscape", true, Dialog::Escape, "new.png", false, false, false, ""},
                    ChosenNameCase{"CopyEnterOnANewName", true, Dialog::Enter, "new.png", false, false, true,
                                   "save succeed"},
                    ChosenNameCase{"CopyEnterOnTheSameName", true, Dialog::Enter, "scan_1.png", false, false,
                                   false, "save image doc failed: A file of that name already exists"},
                    ChosenNameCase{"CopyOverReadOnly", true, Dialog::Replace, "locked.png", false, false,
                                   false, "save image doc failed: no write permission for %1"},
                    ChosenNameCase{"CopyOntoAListedPage", true, Dialog::Replace, "scan_1.png", true, false,
                                   false, "find savePath in thumbnail"}),
    [](const testing::TestParamInfo<ChosenNameCase>& info) { return std::string(info.param.name); });

// The read-only box names the file; the table above writes it with its placeholder.
TEST_F(PlantedFolder, TheRefusedReadOnlyFileIsNamedInTheBoxAndTheStatusLine) {
    host.answer = SaveHost::ChosenName{user + "locked.png", false, true};
    EXPECT_FALSE(commands.saveCopy(page.get(), true));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompts.shown[0].text, "save image doc failed: no write permission for " + user + "locked.png");
    ASSERT_EQ(host.status.size(), 1u);
    EXPECT_EQ(host.status[0], std::make_pair(prompts.shown[0].text, true));
    EXPECT_EQ(snapshot(user), before);
}

// A recognition that writes its pages' count as the document, or stops when asked.
class CountingRecognition : public DocumentRecognition {
public:
    int addPage(VLImage) override {
        ++pages_;
        return 0;
    }
    int write(const std::string& path, const std::function<bool(int, int)>& report) override {
        if (report(0, pages_)) return kRecognitionStopped;
        writeFileBytes(QString::fromStdString(path), "recognised pages: " + std::to_string(pages_));
        return 0;
    }

private:
    int pages_ = 0;
};

struct RecognisedCopyCase {
    const char* name;
    const char* chosen; // the name typed, in the user's folder
    bool replace;       // the user agreed to replace it
    bool cancel;        // Cancel in the busy box
    bool writes;
    const char* box;    // the box shown (empty: none)
    const char* status; // the status line (empty: none)
};

void PrintTo(const RecognisedCopyCase& c, std::ostream* os) {
    *os << c.name;
}

class RecognisedCopy : public PlantedFolder, public testing::WithParamInterface<RecognisedCopyCase> {};

// Save As a recognised document runs behind the busy box; its Cancel writes nothing and leaves the
// user's file of that name as it was.
TEST_P(RecognisedCopy, RunsBehindTheBusyBoxAndCancelWritesNothing) {
    const RecognisedCopyCase& c = GetParam();
    writeFileBytes(user + "scan.pdf", "the user's document");
    before = snapshot(user);
    const DocumentRecognitionFactory previous =
        setDocumentRecognitionFactory([](std::unique_ptr<DocumentRecognition>* made) {
            *made = std::make_unique<CountingRecognition>();
            return 0;
        });
    const QString target = user + c.chosen;
    host.answer = SaveHost::ChosenName{target, true, c.replace};
    host.cancelBusyBox = c.cancel;

    EXPECT_EQ(commands.saveCopy(page.get(), false), c.writes);
    setDocumentRecognitionFactory(previous);

    EXPECT_EQ(host.busyTexts,
              QStringList{"Recognising the text of the page for " + QString(c.chosen) + "..."});
    EXPECT_EQ(prompts.shownTexts().join("|"), QString(c.box));
    QStringList status;
    for (const auto& line : host.status)
        status << line.first;
    EXPECT_EQ(status.join("|"), QString(c.status));
    std::map<std::string, std::string> expected = before;
    if (c.writes) expected[c.chosen] = "recognised pages: 1";
    EXPECT_EQ(snapshot(user), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecognisedCopy,
    testing::Values(RecognisedCopyCase{"NewName", "copy.pdf", false, false, true, "save succeed", ""},
                    RecognisedCopyCase{"NewNameCancelled", "copy.pdf", false, true, false, "",
                                       "The text recognition was stopped; nothing was written"},
                    RecognisedCopyCase{"ReplaceAgreed", "scan.pdf", true, false, true, "save succeed", ""},
                    RecognisedCopyCase{"ReplaceAgreedCancelled", "scan.pdf", true, true, false, "",
                                       "The text recognition was stopped; nothing was written"},
                    RecognisedCopyCase{"SameNameNotAgreed", "scan.pdf", false, false, false,
                                       "save image doc failed: A file of that name already exists",
                                       "save image doc failed: A file of that name already exists"}),
    [](const testing::TestParamInfo<RecognisedCopyCase>& info) { return std::string(info.param.name); });

struct InPlaceCase {
    const char* name;
    const char* file;    // the shown file in the user's folder
    const char* written; // the file that takes the page (empty: none)
    const char* box;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class InPlaceSaveCommand : public PlantedFolder, public testing::WithParamInterface<InPlaceCase> {};

// A file outside the cache folder is saved over itself without a dialog, after its recognition.
TEST_P(InPlaceSaveCommand, RewritesTheShownFileOnlyWhereTheUserMayWriteIt) {
    const InPlaceCase& c = GetParam();
    const QString file = user + c.file;
    // The planted files are no pictures: the page to save is written as a real picture first.
    if (std::string(c.file) != "locked.png") {
        ASSERT_EQ(saveOrOcrImage(page.get(), nullptr, false, (user + "scan.png").toUtf8().constData()), 0);
        before = snapshot(user);
    }
    host.listed = QStringList{file};
    const bool written = commands.saveShown(shown(file), {false, false, false});
    EXPECT_EQ(written, *c.written != 0);
    EXPECT_EQ(host.waitedFor, QStringList{file});
    EXPECT_TRUE(host.dialogs.empty());
    const QString box = QString(c.box).contains("%1") ? QString(c.box).arg(file) : QString(c.box);
    EXPECT_EQ(prompts.shownTexts().join("|"), box);
    std::map<std::string, std::string> after = snapshot(user);
    if (*c.written) {
        EXPECT_EQ(pageWidths(user + c.written), std::vector<uint32_t>{60});
        after.erase(c.written);
        ASSERT_EQ(host.written.size(), 1u);
        EXPECT_EQ(host.written[0], std::make_pair(Kind::InPlace, file));
    } else {
        EXPECT_TRUE(host.written.empty());
    }
    EXPECT_EQ(after, plantedExcept(c.written));
}

INSTANTIATE_TEST_SUITE_P(Table, InPlaceSaveCommand,
                         testing::Values(InPlaceCase{"APicture", "scan.png", "scan.png", "save succeed"},
                                         InPlaceCase{"ThroughALink", "link.png", "scan.png", "save succeed"},
                                         InPlaceCase{"ReadOnly", "locked.png", "",
                                                     "save image doc failed: no write permission for %1"}),
                         [](const testing::TestParamInfo<InPlaceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlantedFolder, AFileStillRecognisedIsNeitherLookedAtNorWritten) {
    ASSERT_EQ(saveOrOcrImage(page.get(), nullptr, false, (user + "scan.png").toUtf8().constData()), 0);
    before = snapshot(user);
    host.recognising = true;
    EXPECT_FALSE(commands.saveShown(shown(user + "scan.png"), {false, false, false}));
    EXPECT_EQ(host.waitedFor, QStringList{user + "scan.png"});
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_EQ(snapshot(user), before);
}

TEST_F(PlantedFolder, AutoSaveWritesACachePageBackIntoItsOwnFileQuietly) {
    host.listed = QStringList{cachePage};
    EXPECT_TRUE(commands.saveShown(shown(cachePage), {true, true, true}));
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(host.mousePressesForgotten, 1);
    EXPECT_EQ(pageWidths(cachePage), std::vector<uint32_t>{60});
    ASSERT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.written[0], std::make_pair(Kind::OwnFile, cachePage));
    EXPECT_EQ(snapshot(user), before);
}

TEST_F(PlantedFolder, NothingIsSavedWithoutAShownSinglePage) {
    // A page of a two-page file, and a file that cannot be read, beside the user's folder.
    const QString twoPages = root + "two.tif";
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(twoPages.toUtf8().constData(), 4, &writer), 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    writeFileBytes(root + "broken.png", "no picture");
    EXPECT_FALSE(commands.saveShown(shown(twoPages), {false, false, false}));
    EXPECT_EQ(shownPage.pageCount(), 2);
    EXPECT_FALSE(commands.saveShown(shown(root + "broken.png"), {false, false, false}));
    EXPECT_EQ(shownPage.image(), nullptr);
    EXPECT_FALSE(commands.saveCopy(nullptr, false));
    EXPECT_TRUE(host.waitedFor.isEmpty());
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(snapshot(user), before);
}

TEST_F(PlantedFolder, ExportStartsOnlyWithASelectionAndTakesTheChosenFilesInOrder) {
    EXPECT_FALSE(commands.exportMayStart(0, {}));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(commands.exportMayStart(3, {}));
    EXPECT_EQ(prompts.shownTexts(), QStringList{"Please select at least one picture before export"});
    EXPECT_TRUE(commands.exportMayStart(3, {1}));
    host.listed = QStringList{"a.png", "b.png", "c.png"};
    EXPECT_EQ(commands.filesAt({2, 0}), QStringList({"c.png", "a.png"}));
}

// The window's closing question: each answer and key, and the refusal while the device runs.
struct ClosingCase {
    const char* name;
    bool deviceRunning;
    bool ask;
    bool unsaved;
    QMessageBox::StandardButton key; // the answer given (NoButton: none asked)
    WindowClosing::Answer answer;
    const char* text; // the box or question shown
    QMessageBox::StandardButton enterTakes;
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingQuestion : public testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingQuestion, AnswersAsTheUserDid) {
    const ClosingCase& c = GetParam();
    FakeUserPrompts prompts;
    if (c.key != QMessageBox::NoButton) prompts.buttonAnswers.push_back(c.key);
    EXPECT_EQ(WindowClosing::ask(nullptr, c.deviceRunning, c.ask, c.unsaved), c.answer);
    const std::vector<FakeUserPrompts::Shown>& boxes = c.deviceRunning ? prompts.shown : prompts.questions;
    if (*c.text == 0) {
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_TRUE(prompts.questions.empty());
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), c.text);
    EXPECT_EQ(boxes[0].defaultButton, c.enterTakes);
}

constexpr auto kEscape = FakeUserPrompts::kEscape;
constexpr auto kEnter = FakeUserPrompts::kEnter;
constexpr const char* kUnsavedQuestion =
    "There are pictures that have not been saved.\nAre you sure to close?";
using Answer = WindowClosing::Answer;

INSTANTIATE_TEST_SUITE_P(
    Table, ClosingQuestion,
    testing::Values(ClosingCase{"DeviceRunning", true, true, true, QMessageBox::NoButton, Answer::Refused,
                                "Device is Running!\nPlease finish scanning first.", QMessageBox::Ok},
                    ClosingCase{"UnsavedYes", false, true, true, QMessageBox::Yes, Answer::Close,
                                kUnsavedQuestion, QMessageBox::No},
                    ClosingCase{"UnsavedEnterKeeps", false, true, true, kEnter, Answer::Kept,
                                kUnsavedQuestion, QMessageBox::No},
                    ClosingCase{"UnsavedEscapeKeeps", false, true, true, kEscape, Answer::Kept,
                                kUnsavedQuestion, QMessageBox::No},
                    ClosingCase{"SavedEnterCloses", false, true, false, kEnter, Answer::Close,
                                "Are you sure to close?", QMessageBox::Yes},
                    ClosingCase{"SavedEscapeKeeps", false, true, false, kEscape, Answer::Kept,
                                "Are you sure to close?", QMessageBox::Yes},
                    ClosingCase{"SavedNoKeeps", false, true, false, QMessageBox::No, Answer::Kept,
                                "Are you sure to close?", QMessageBox::Yes},
                    ClosingCase{"UpgradeClosesWithoutAsking", false, false, true, QMessageBox::NoButton,
                                Answer::CloseAsIs, "", QMessageBox::NoButton}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

// Closing removes only the pages this window wrote, and a folder only when it is the program's
// own by name and empty after that.
class ClosingCleanUp : public testing::Test {
protected:
    void SetUp() override { root = newFolder(); }
    QString root;
};

TEST_F(ClosingCleanUp, RemovesOnlyThisWindowsPagesAndAnEmptyCacheFolder) {
    const QString cache = root + "Cache/";
    QDir().mkpath(cache);
    writeFileBytes(cache + "mine1.jpg", "mine");
    writeFileBytes(cache + "mine2.jpg", "mine");
    writeFileBytes(cache + "earlier.jpg", "an earlier run's");
    writeFileBytes(cache + "mine1_1.jpg", "neighbour");
    removeOwnCachePages({cache + "mine1.jpg", cache + "mine2.jpg"}, cache);
    EXPECT_EQ(snapshot(cache), (std::map<std::string, std::string>{{"earlier.jpg", "an earlier run's"},
                                                                   {"mine1_1.jpg", "neighbour"}}));
    // With nothing else in it, the folder goes too.
    const QString other = root + "second/Cache/";
    QDir().mkpath(other);
    writeFileBytes(other + "mine.jpg", "mine");
    removeOwnCachePages({other + "mine.jpg"}, other);
    EXPECT_FALSE(QFileInfo::exists(root + "second/Cache"));
    EXPECT_TRUE(QFileInfo::exists(root + "second"));
}

TEST_F(ClosingCleanUp, AFolderOfAnotherNameOrALinkStays) {
    const QString scans = root + "Scans/";
    QDir().mkpath(scans);
    writeFileBytes(scans + "mine.jpg", "mine");
    removeOwnCachePages({scans + "mine.jpg"}, scans);
    EXPECT_TRUE(QFileInfo(scans).isDir());
    EXPECT_FALSE(QFileInfo::exists(scans + "mine.jpg"));

    // A cache folder named Cache that is a link to an empty folder of the user's: neither goes.
    QDir().mkpath(root + "target");
    ASSERT_EQ(::symlink((root + "target").toUtf8().constData(), (root + "Cache").toUtf8().constData()), 0);
    removeOwnCachePages({}, root + "Cache/");
    EXPECT_TRUE(QFileInfo(root + "Cache").isSymLink());
    EXPECT_TRUE(QFileInfo(root + "target").isDir());
}

// The texts of the save commands and of closing read in the user's language.
TEST(SaveCommandTexts, ComeFromTheApplicationsCatalogues) {
    FakeUserPrompts prompts;
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":translation/Scanner_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    EXPECT_EQ(WindowClosing::ask(nullptr, false, true, true), WindowClosing::Answer::Close);
    WindowClosing::tellScanRunning(nullptr);
    QCoreApplication::removeTranslator(&chinese);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, QString::fromUtf8("有图片尚未保存。\n确定要关闭吗？"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QString::fromUtf8("警告"));
    EXPECT_EQ(prompts.shown[0].text, QString::fromUtf8("设备正在扫描！\n请先结束扫描。"));
}

TEST_F(PlantedFolder, TheSaveBoxesReadInTheUsersLanguage) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":translation/Scanner_zh_EN.qm")));
    QCoreApplication::installTranslator(&english);
    host.answer = SaveHost::ChosenName{user + "new.png", false, false};
    EXPECT_TRUE(commands.saveCopy(page.get(), false));
    host.answer = SaveHost::ChosenName{user + "scan.png", false, false};
    EXPECT_FALSE(commands.saveCopy(page.get(), false));
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(
        prompts.shownTexts(),
        QStringList({"Saved successfully", "Failed to save image: A file of that name already exists"}));
    EXPECT_EQ(prompts.shown[0].title, "Prompt");
}

// The listed scans closing would give up: this run's pages by its record wherever the cache folder
// reads now, and other listed pages inside the cache folder.
TEST(ClosingPages, UnsavedScansAreTheListedPagesOfThisRunAndOfTheCacheFolder) {
    const struct {
        const char* name;
        QStringList listed;
        QStringList written;
        QString cacheFolder;
        QStringList unsaved;
    } cases[] = {
        {"NothingListed", {}, {"/tmp/Cache/a.jpg"}, "/tmp/Cache/", {}},
        {"OutsideTheCache", {"/home/u/a.png", "/tmp/Cache2/b.png"}, {}, "/tmp/Cache/", {}},
        {"InTheCacheWithoutSeparator",
         {"/home/u/a.png", "/tmp/Cache/b.png"},
         {},
         "/tmp/Cache",
         {"/tmp/Cache/b.png"}},
        {"NoCacheFolder", {"/tmp/Cache/b.png"}, {}, "", {}},
        {"ThisRunsScanAfterTheFolderMoved",
         {"/d/VorlaScan2/Cache/a.jpg", "/home/u/c.png"},
         {"/d/VorlaScan2/Cache/a.jpg"},
         "/d/VorlaScan2 (deleted)/Cache/",
         {"/d/VorlaScan2/Cache/a.jpg"}},
        {"SavedUnderTheUsersNameNoLongerCounts",
         {"/home/u/saved.png"},
         {"/tmp/Cache/a.jpg"},
         "/tmp/Cache/",
         {}},
        {"ListOrder",
         {"/tmp/Cache/z.jpg", "/o/Cache/a.jpg", "/tmp/Cache/b.jpg"},
         {"/o/Cache/a.jpg"},
         "/tmp/Cache/",
         {"/tmp/Cache/z.jpg", "/o/Cache/a.jpg", "/tmp/Cache/b.jpg"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unsavedScans(c.listed, c.written, c.cacheFolder), c.unsaved) << c.name;
        EXPECT_EQ(WindowClosing::unsaved({c.listed, c.written, c.cacheFolder, false}), !c.unsaved.isEmpty())
            << c.name;
        EXPECT_TRUE(WindowClosing::unsaved({c.listed, c.written, c.cacheFolder, true})) << c.name;
    }
}

// The close question counts the pages the clean-up removes: this run's listed scans are asked
// about even when the cache folder reads differently at the end, and stay on No.
TEST_F(ClosingCleanUp, AsksAboutThisRunsScansWhereverTheCacheFolderReadsNow) {
    const QString cache = root + "Cache/";
    QDir().mkpath(cache);
    writeFileBytes(cache + "mine.jpg", "mine");
    writeFileBytes(cache + "earlier.jpg", "an earlier run's");
    const ClosingPages pages{{cache + "mine.jpg"}, {cache + "mine.jpg"}, root + "moved/Cache/", false};
    FakeUserPrompts prompts;
    prompts.buttonAnswers = {QMessageBox::No};
    EXPECT_EQ(WindowClosing::close(nullptr, false, true, pages), WindowClosing::Answer::Kept);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text.toStdString(), kUnsavedQuestion);
    EXPECT_EQ(snapshot(cache), (std::map<std::string, std::string>{{"earlier.jpg", "an earlier run's"},
                                                                   {"mine.jpg", "mine"}}));

    prompts.buttonAnswers = {QMessageBox::Yes};
    EXPECT_EQ(WindowClosing::close(nullptr, false, true, pages), WindowClosing::Answer::Close);
    EXPECT_EQ(snapshot(cache), (std::map<std::string, std::string>{{"earlier.jpg", "an earlier run's"}}));

    // The upgrade closes without asking and removes nothing.
    writeFileBytes(cache + "mine.jpg", "mine");
    EXPECT_EQ(WindowClosing::close(nullptr, false, false, pages), WindowClosing::Answer::CloseAsIs);
    EXPECT_EQ(readFileBytes(cache + "mine.jpg"), "mine");
}

} // namespace
