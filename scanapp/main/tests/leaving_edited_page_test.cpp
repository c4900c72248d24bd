// The save questions before the shown edited page is left, without widgets: every answer of the
// page switch's box and of the "save it?" question (Yes, No, Escape, Enter), auto-save on and off,
// a save that succeeds or fails, and a document page, which auto-save never writes over.
#include "LeavingEditedPage.h"

#include <FakeUserPrompts.h>

#include <QDir>
#include <QFile>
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
    PageCursor* cursor = nullptr;
    Answer answer = Answer::Cancel;
    bool saveWrites = true;
    int asked = 0;
    std::vector<Save> saves;
    int autoSaveShown = 0;
    QStringList told;
    std::vector<bool> dropped; // reload or not, per drop

    Answer askSaveOnSwitch() override {
        ++asked;
        return answer;
    }
    bool saveShownPage(bool automatic, bool pageSwitch) override {
        saves.push_back({automatic, pageSwitch});
        if (saveWrites) cursor->setModified(false);
        return saveWrites;
    }
    void autoSaveChosen() override { ++autoSaveShown; }
    void tell(const QString& text) override { told << text; }
    void editDropped(bool reload) override {
        dropped.push_back(reload);
        if (reload) cursor->setModified(false);
    }
};

struct NoImageHost : ImageHost {
    VLImage shownImage() const override { return nullptr; }
    void showImage(VLImage) override {}
    void sideBarTakes(VLImage) override {}
    void offerSideBarOk(bool) override {}
    void editShown() override {}
    bool saveEditedPage() override { return true; }
};

// An edited single-page file shown, auto-save as given.
struct Leaving {
    PageCursor cursor;
    NoImageHost imageHost;
    ImageCommands edits{cursor, imageHost};
    FakeLeavingHost host;
    LeavingEditedPage leaving{cursor, edits, host, nullptr};

    Leaving(const QString& file, bool autoSave) {
        cursor.setIndex(0);
        cursor.openFile(file, 1);
        cursor.setModified(true);
        edits.setAutoSave(autoSave);
        host.cursor = &cursor;
    }
};

const QString kPage = QStringLiteral("/scans/page.png");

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
        Leaving l(kPage, row.autoSave);
        l.host.answer = row.answer;
        l.host.saveWrites = row.saveWrites;
        EXPECT_EQ(l.leaving.forSwitch(), row.mayLeave);
        EXPECT_EQ(l.host.saves, row.saves);
        EXPECT_EQ(l.host.asked, row.asked ? 1 : 0);
        EXPECT_EQ(l.edits.autoSave(), row.autoSaveAfter);
        EXPECT_EQ(l.host.autoSaveShown, row.answer == Answer::YesToAll && !row.autoSave ? 1 : 0);
        EXPECT_EQ(l.host.told.size(), row.autoSave ? 1 : 0) << "auto-save says what it does";
        EXPECT_TRUE(l.host.dropped.empty());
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
        std::vector<bool> dropped;
    };
    const Row rows[] = {
        {Answer::Yes, true, {}},
        {Answer::No, true, {true}},
        {Answer::Cancel, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        Leaving l(kPage, false);
        l.host.answer = row.answer;
        // The edited page counts only with an image shown.
        EXPECT_EQ(l.leaving.forNewFiles(true), row.mayGoOn);
        EXPECT_EQ(l.host.dropped, row.dropped);
        EXPECT_EQ(l.cursor.isModified(), row.answer == Answer::Cancel);
    }
    Leaving l(kPage, false);
    EXPECT_TRUE(l.leaving.forNewFiles(false));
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
        std::vector<bool> dropped;
    };
    const Row rows[] = {
        {"Yes, written", QMessageBox::Yes, true, true, 1, false, {}},
        {"Yes, not written: the edit stays", QMessageBox::Yes, false, false, 1, true, {}},
        {"Enter answers Yes", FakeUserPrompts::kEnter, true, true, 1, false, {}},
        {"No drops the edit", QMessageBox::No, true, true, 0, false, {false}},
        {"Escape answers Cancel", FakeUserPrompts::kEscape, true, false, 0, true, {}},
        {"Cancel", QMessageBox::Cancel, true, false, 0, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeUserPrompts prompts;
        prompts.buttonAnswers = {row.key};
        Leaving l(kPage, true);
        l.host.saveWrites = row.saveWrites;
        EXPECT_EQ(l.leaving.saveOrDrop(true), row.mayGoOn);
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::Yes);
        EXPECT_EQ(l.host.saves.size(), row.saves);
        for (const Save& save : l.host.saves)
            EXPECT_EQ(save, (Save{false, false})) << "the user's own save, even with auto-save on";
        EXPECT_EQ(l.cursor.isModified(), row.modifiedAfter);
        EXPECT_EQ(l.host.dropped, row.dropped);
    }
    // Nothing edited, or no image shown: no question.
    FakeUserPrompts prompts;
    Leaving unedited(kPage, false);
    unedited.cursor.setModified(false);
    EXPECT_TRUE(unedited.leaving.saveOrDrop(true));
    Leaving noImage(kPage, false);
    EXPECT_TRUE(noImage.leaving.saveOrDrop(false));
    EXPECT_TRUE(prompts.questions.empty());
}

} // namespace
