// The checks before a scan command, answered through the prompt seam's fake: the folder's refusal,
// the disk-space question and the question about listed pages, with Escape and Enter among the
// answers. Nothing a check looks at is changed.
#include "ScanChecks.h"

#include "CoreTestSupport.h"
#include "FakeUserPrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// The fake, answering the listed-pages choice as a key would: Escape (or closing the box) takes the
// cancel button, Enter the default one; the indexes the question gave are kept.
class KeyPrompts : public FakeUserPrompts {
public:
    // None leaves the answer to what the base fake has scripted; the two keys override it in
    // choose().
    enum class Key { None, Escape, Enter };
    Key key = Key::None;
    // Starts at -2, so the 2 expected below can only have come from a call to choose().
    int cancelIndex = -2;
    int defaultIndex = -2;
    int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               const QStringList& buttons, int cancel, int defaultButton) override {
        cancelIndex = cancel;
        defaultIndex = defaultButton;
        // The base is called even when a key gives the answer: this override stores only the two
        // indexes, while the tests also read the title, text and buttons from the base's records.
        const int scripted =
            FakeUserPrompts::choose(parent, icon, title, text, buttons, cancel, defaultButton);
        if (key == Key::Escape) return cancel;
        if (key == Key::Enter) return defaultButton;
        return scripted;
    }
};

TEST(ScanChecksTable, TheQuestionAboutListedPagesAnswersTheChoice) {
    const struct {
        const char* name;
        // Without a value no click is scripted, and the row's key decides.
        std::optional<int> button; // the index clicked
        KeyPrompts::Key key;
        ListedPagesChoice expected;
    } rows[] = {
        {"Clear, then start scan", 0, KeyPrompts::Key::None, ListedPagesChoice::Clear},
        {"Do NOT clear, then start scan", 1, KeyPrompts::Key::None, ListedPagesChoice::Keep},
        {"cancel", 2, KeyPrompts::Key::None, ListedPagesChoice::Cancel},
        {"Escape", std::nullopt, KeyPrompts::Key::Escape, ListedPagesChoice::Cancel},
        {"Enter", std::nullopt, KeyPrompts::Key::Enter, ListedPagesChoice::Cancel},
        {"an index no button has", 7, KeyPrompts::Key::None, ListedPagesChoice::Cancel},
    };
    for (const auto& row : rows) {
        // ScanChecks gets only a null parent, so the fake has to be alive while the question is
        // asked. A new one for each row starts with no records, which lets the count of questions
        // be exactly 1.
        KeyPrompts prompts;
        prompts.key = row.key;
        if (row.button) prompts.choiceAnswers = {*row.button};
        EXPECT_EQ(ScanChecks(nullptr).askAboutListedPages(), row.expected) << row.name;
        // Stops the test here if nothing was asked, since the lines below read element 0.
        ASSERT_EQ(prompts.questions.size(), 1u) << row.name;
        EXPECT_EQ(prompts.questions[0].title, "Question") << row.name;
        EXPECT_EQ(prompts.questions[0].text, "Already exist images in image list.\nDo you want to clear?");
        EXPECT_EQ(prompts.choiceButtons[0],
                  (QStringList{"Clear, then start scan", "Do NOT clear, then start scan", "cancel"}));
        // Button indexes count from 0, so 2 is "cancel", the third of the three.
        EXPECT_EQ(prompts.cancelIndex, 2) << row.name;
        EXPECT_EQ(prompts.defaultIndex, 2) << row.name << ": Enter scans nothing";
    }
}

TEST(ScanChecksTable, TheDiskSpaceQuestionIsAskedOnlyWhenRoomIsShort) {
    // Counted in KiB this is 2^60 * 1024 = 2^70 bytes, and it still fits in int64_t.
    const int64_t beyond = INT64_C(1) << 60; // more than any volume has
    const struct {
        const char* name;
        // 0 can't be undercut by any free space, so that row passes on every machine.
        int64_t minFreeKiB;
        std::optional<QMessageBox::StandardButton> answer;
        bool asked;
        bool accepted;
    } rows[] = {
        {"room enough", 0, std::nullopt, false, true},
        {"short, Yes", beyond, QMessageBox::Yes, true, true},
        {"short, No", beyond, QMessageBox::No, true, false},
        {"short, Escape", beyond, FakeUserPrompts::kEscape, true, false},
        {"short, Enter", beyond, FakeUserPrompts::kEnter, true, true},
    };
    // Only the parent folder exists; "Scans/" is never made, so the measurement has to cope with a
    // missing folder.
    const QString folder = newFolder();
    for (const auto& row : rows) {
        FakeUserPrompts prompts;
        prompts.answerYes = false;
        // The "room enough" row scripts nothing, because no question may come up there.
        if (row.answer) prompts.buttonAnswers = {*row.answer};
        EXPECT_EQ(ScanChecks(nullptr).diskSpaceAccepted(folder + "Scans/", row.minFreeKiB), row.accepted)
            << row.name;
        ASSERT_EQ(prompts.questions.size(), row.asked ? 1u : 0u) << row.name;
        // Without a question the list is empty and questions[0] would read past its end.
        if (!row.asked) continue;
        EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Warning);
        EXPECT_EQ(prompts.questions[0].title, "tips");
        EXPECT_EQ(prompts.questions[0].text,
                  "Detected that there is less than 1GB of disk space. Do you want to continue?");
        // Enter accepts here, unlike in the listed-pages question, where it cancels.
        EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::Yes) << "Enter scans on";
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "Scans")) << "measuring makes no folder";
}

TEST(ScanChecksTable, AFolderThatCannotHoldFilesIsRefusedByName) {
    const QString root = newFolder();
    // A plain file in the place of a folder refuses new files whatever rights the test's user has,
    // so the refusal doesn't depend on file permissions.
    writeFileBytes(root + "plain", "a file, not a folder");
    ASSERT_TRUE(QDir().mkpath(root + "Scans"));
    // A page already in the writable folder; the end of the test reads it back to see that the
    // check left its bytes alone.
    writeFileBytes(root + "Scans/VLScan001.jpg", "page one");
    const struct {
        const char* name;
        ScanFolder kind;
        QString folder;
        QString refusal; // empty: writable
    } rows[] = {
        {"cache folder", ScanFolder::Cache, root + "Scans/", QString()},
        {"batch folder, made when missing", ScanFolder::Batch, root + "New/", QString()},
        {"cache folder that is a file", ScanFolder::Cache, root + "plain/",
         "cache path folder limit:" + root + "plain/"},
        {"batch folder under a file", ScanFolder::Batch, root + "plain/sub/",
         "aquireinto folder limit:" + root + "plain/sub/"},
    };
    for (const auto& row : rows) {
        FakeUserPrompts prompts;
        // The refusal comes back as the return value and is also shown in a box; the lines below
        // hold both to the same text.
        EXPECT_EQ(ScanChecks(nullptr).folderRefusal(row.kind, row.folder), row.refusal) << row.name;
        if (row.refusal.isEmpty()) {
            // A writable folder is accepted silently, with no box of any kind.
            EXPECT_TRUE(prompts.shown.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(prompts.shown.size(), 1u) << row.name;
        EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Critical) << row.name;
        EXPECT_EQ(prompts.shown[0].title, "error") << row.name;
        EXPECT_EQ(prompts.shown[0].text, row.refusal) << row.name;
    }
    EXPECT_EQ(readFileBytes(root + "plain"), "a file, not a folder");
    EXPECT_EQ(readFileBytes(root + "Scans/VLScan001.jpg"), "page one");
    // The paths are relative to root and name files only, so a folder made for the "New/" row
    // would not show up here, but a probe file left in it would.
    EXPECT_EQ(filesUnder(root), (std::vector<std::string>{"Scans/VLScan001.jpg", "plain"}))
        << "the probes are gone";
}

} // namespace
