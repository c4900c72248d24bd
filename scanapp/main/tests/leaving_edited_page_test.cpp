// The save questions before the shown edited page is left, without widgets: every answer of the
// page switch's box and of the "save it?" question (Yes, No, Escape, Enter), auto-save on and off,
// a save that succeeds or fails, and a document page, which auto-save never writes over.
#include "LeavingEditedPage.h"

#include <FakeUserPrompts.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Answer = LeavingHost::SwitchAnswer;

struct Save {
    bool automatic;
    bool pageSwitch;
    bool operator==(const Save& o) const { return automatic == o.automatic && pageSwitch == o.pageSwitch; }
};

struct FakeLeavingHost : LeavingHost {
    ShownPage* page = nullptr;
    Answer answer = Answer::Cancel;
    bool saveWrites = true;
    int asked = 0;
    std::vector<Save> saves;
    int autoSaveShown = 0;
    QStringList told;

    Answer askSaveOnSwitch() override {
        ++asked;
        return answer;
    }
    // A save that writes leaves the page in its file, as the save commands do.
    bool saveShownPage(bool automatic, bool pageSwitch) override {
        saves.push_back({automatic, pageSwitch});
        if (saveWrites) page->saved(page->file());
        return saveWrites;
    }
    void autoSaveChosen() override { ++autoSaveShown; }
    void tell(const QString& text) override { told << text; }
};

struct NoSaveImageHost : ImageHost {
    void offerSideBarOk(bool) override {}
    bool saveEditedPage() override { return true; }
};

// A single-page picture of 60 x 40 in the test's own folder.
QString plantedPage() {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.png"));
    if (!QFile::exists(path)) {
        QImage picture(60, 40, QImage::Format_RGB888);
        picture.fill(Qt::gray);
        picture.save(path);
    }
    return path;
}

// The shown page's size: the file's 60 x 40, or the edit's 40 x 60.
QSize sizeOf(const ShownPage& page) {
    VLImageInfo info{};
    if (!page.image() || VLBase_GetImageInfo(page.image(), &info) != 0) return QSize();
    return QSize(int(info.width), int(info.height));
}
const QSize kFileSize(60, 40);
const QSize kEditSize(40, 60);

// The file shown and turned (where it could be read), auto-save as given.
struct Leaving {
    ShownPage page;
    NoSaveImageHost imageHost;
    ImageCommands edits{page, imageHost};
    FakeLeavingHost host;
    LeavingEditedPage leaving{page, edits, host, nullptr};

    Leaving(const QString& file, bool autoSave) {
        page.open(0, file);
        if (page.image()) {
            EXPECT_EQ(page.turn(ShownPage::Turn::Left), 0);
        }
        edits.setAutoSave(autoSave);
        host.page = &page;
    }
};

struct SwitchRow {
    const char* name;
    bool autoSave;
    Answer answer;
    bool saveWrites;
    bool mayLeave;
    std::vector<Save> saves;
    bool asked;
    bool autoSaveAfter;
};

TEST(LeavingEditedPageTable, ForAnotherPageEveryAnswerWithAndWithoutAutoSave) {
    const SwitchRow rows[] = {
        {"Yes, written", false, Answer::Yes, true, true, {{false, true}}, true, false},
        {"Yes, not written", false, Answer::Yes, false, false, {{false, true}}, true, false},
        {"Yes to all turns auto-save on", false, Answer::YesToAll, true, true, {{false, true}}, true, true},
        {"No leaves the edit unsaved", false, Answer::No, true, true, {}, true, false},
        {"Cancel (also Escape, the close button) keeps the page",
         false,
         Answer::Cancel,
         true,
         false,
         {},
         true,
         false},
        {"auto-save saves without asking", true, Answer::Cancel, true, true, {{true, true}}, false, true},
        {"auto-save whose save fails keeps the page",
         true,
         Answer::Cancel,
         false,
         false,
         {{true, true}},
         false,
         true},
    };
    for (const SwitchRow& row : rows) {
        SCOPED_TRACE(row.name);
        Leaving l(plantedPage(), row.autoSave);
        l.host.answer = row.answer;
        l.host.saveWrites = row.saveWrites;
        EXPECT_EQ(l.leaving.forSwitch(), row.mayLeave);
        EXPECT_EQ(l.host.saves, row.saves);
        EXPECT_EQ(l.host.asked, row.asked ? 1 : 0);
        EXPECT_EQ(l.edits.autoSave(), row.autoSaveAfter);
        EXPECT_EQ(l.host.autoSaveShown, row.answer == Answer::YesToAll && !row.autoSave ? 1 : 0);
        EXPECT_EQ(l.host.told.size(), row.autoSave ? 1 : 0) << "auto-save says what it does";
        // The edit is given up only by leaving the page, which is the caller's.
        EXPECT_EQ(sizeOf(l.page), kEditSize);
    }
}

TEST(LeavingEditedPageTable, AutoSaveAsksAboutADocumentPage) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("scan.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%%EOF\n");
    file.close();
    for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
        Leaving l(pdf, true);
        l.host.answer = answer;
        EXPECT_EQ(l.leaving.forSwitch(), answer != Answer::Cancel);
        EXPECT_EQ(l.host.asked, 1);
        EXPECT_TRUE(l.host.told.isEmpty());
        // Asked as without auto-save: a Yes is not auto-save's own save.
        const std::vector<Save> expected =
            answer == Answer::Yes ? std::vector<Save>{{false, true}} : std::vector<Save>{};
        EXPECT_EQ(l.host.saves, expected);
    }
}

TEST(LeavingEditedPageTable, ForNewFilesADroppedEditIsReplacedByTheFile) {
    struct Row {
        Answer answer;
        bool mayGoOn;
        QSize shownAfter; // the file's page read again, or the edit (saved, or kept)
    };
    const Row rows[] = {
        {Answer::Yes, true, kEditSize},
        {Answer::No, true, kFileSize},
        {Answer::Cancel, false, kEditSize},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        Leaving l(plantedPage(), false);
        l.host.answer = row.answer;
        EXPECT_EQ(l.leaving.forNewFiles(), row.mayGoOn);
        EXPECT_EQ(sizeOf(l.page), row.shownAfter);
        EXPECT_EQ(l.page.isModified(), row.answer == Answer::Cancel);
    }
    // The edited page counts only with an image shown.
    Leaving l(QDir::temp().filePath(QStringLiteral("lost.png")), false);
    EXPECT_TRUE(l.leaving.forNewFiles());
    EXPECT_EQ(l.host.asked, 0);
}

TEST(LeavingEditedPageTable, SaveOrDropAtEveryAnswerOfTheQuestion) {
    struct Row {
        const char* name;
        QMessageBox::StandardButton key;
        bool saveWrites;
        bool mayGoOn;
        size_t saves;
        bool modifiedAfter;
        QSize shownAfter;
    };
    const Row rows[] = {
        {"Yes, written", QMessageBox::Yes, true, true, 1, false, kEditSize},
        {"Yes, not written: the edit stays", QMessageBox::Yes, false, false, 1, true, kEditSize},
        {"Enter answers Yes", FakeUserPrompts::kEnter, true, true, 1, false, kEditSize},
        {"No drops the edit: the file's page is shown again", QMessageBox::No, true, true, 0, false,
         kFileSize},
        {"Escape answers Cancel", FakeUserPrompts::kEscape, true, false, 0, true, kEditSize},
        {"Cancel", QMessageBox::Cancel, true, false, 0, true, kEditSize},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeUserPrompts prompts;
        prompts.buttonAnswers = {row.key};
        Leaving l(plantedPage(), true);
        l.host.saveWrites = row.saveWrites;
        EXPECT_EQ(l.leaving.saveOrDrop(), row.mayGoOn);
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::Yes);
        EXPECT_EQ(l.host.saves.size(), row.saves);
        for (const Save& save : l.host.saves)
            EXPECT_EQ(save, (Save{false, false})) << "the user's own save, even with auto-save on";
        EXPECT_EQ(l.page.isModified(), row.modifiedAfter);
        EXPECT_EQ(sizeOf(l.page), row.shownAfter);
    }
    // Nothing edited, or no image shown: no question.
    FakeUserPrompts prompts;
    Leaving unedited(plantedPage(), false);
    unedited.page.reload();
    EXPECT_TRUE(unedited.leaving.saveOrDrop());
    Leaving noImage(QDir::temp().filePath(QStringLiteral("lost.png")), false);
    EXPECT_TRUE(noImage.leaving.saveOrDrop());
    EXPECT_TRUE(prompts.questions.empty());
}

} // namespace
