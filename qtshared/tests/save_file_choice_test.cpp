// The file a save dialog's answer leads to: the filter's suffix added to a bare name, and a file
// that suffix leads to asked about before anything may replace it.
#include "FakeUserPrompts.h"
#include "SaveFileChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A leading dot as in .profile starts no suffix, and neither does the dot of a folder such as
// v1.2. An existing suffix is kept even if it differs from the filter's or is in capitals.
TEST(SaveFileChoice, AddsTheFiltersSuffixOnlyToANameWithoutOne) {
    struct Case {
        const char* path;
        const char* filter;
        const char* expected;
    };
    // Of several patterns the first gives the suffix, so "*.png *.jpg" leads to .png. The
    // wildcards * and *.* name no suffix and leave the path alone, and an empty path stays empty
    // instead of becoming ".txt".
    const Case cases[] = {
        {"/home/u/devlog", "文本(*.txt)", "/home/u/devlog.txt"},
        {"/home/u/devlog", "text(*.txt)", "/home/u/devlog.txt"},
        {"/home/u/testsheet", "jpg(*.jpg)", "/home/u/testsheet.jpg"},
        {"/home/u/devlog.txt", "文本(*.txt)", "/home/u/devlog.txt"},
        {"/home/u/devlog.log", "文本(*.txt)", "/home/u/devlog.log"},
        {"/home/u/sheet.JPG", "jpg(*.jpg)", "/home/u/sheet.JPG"},
        {"/home/u/.profile", "文本(*.txt)", "/home/u/.profile.txt"},
        {"/home/u/v1.2/devlog", "文本(*.txt)", "/home/u/v1.2/devlog.txt"},
        {"/home/u/devlog", "Images (*.png *.jpg)", "/home/u/devlog.png"},
        {"/home/u/devlog", "All files (*)", "/home/u/devlog"},
        {"/home/u/devlog", "All files (*.*)", "/home/u/devlog"},
        {"", "文本(*.txt)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withFilterSuffix(QString::fromUtf8(c.path), QString::fromUtf8(c.filter)).toStdString(),
                  c.expected)
            << c.path << " " << c.filter;
}

// Each test gets a fresh folder holding one file, devlog.txt, and its own scripted prompts, so
// questions are counted from zero.
class ChoosingASaveFile : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The planted file is closed as it
    // leaves scope, which puts its bytes on disk before the test reads them.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QFile planted(folder.filePath(QStringLiteral("devlog.txt")));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("the user's notes");
    }
    // A missing or unreadable file gives empty bytes, which differ from the planted text and so
    // fail the comparison.
    QByteArray plantedBytes() const {
        QFile file(folder.filePath(QStringLiteral("devlog.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    FakeUserPrompts prompts;
    QTemporaryDir folder;
    const QString filter = QStringLiteral("文本(*.txt)");
};

// No is the question's default button, so Enter and Escape keep the file.
TEST_F(ChoosingASaveFile, ASuffixLeadingToAnExistingFileIsAskedAboutAndNoCancels) {
    // No file is called devlog; only the added .txt makes the name meet the planted file.
    prompts.saveAnswer = folder.filePath(QStringLiteral("devlog"));
    prompts.pressEnter = true;
    const SaveFileChoice refused =
        chooseSaveFile(nullptr, QStringLiteral("Log"), QStringLiteral("."), filter);
    // An empty path is how a refusal reaches the caller, the same as a cancelled dialog.
    EXPECT_TRUE(refused.path.isEmpty());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.contains(folder.filePath(QStringLiteral("devlog.txt"))))
        << prompts.questions[0].text.toStdString();

    // The dialog's answer is unchanged, so the same question comes again, this time with Yes
    // scripted. The fake keeps earlier questions, hence a total of 2 below.
    prompts.buttonAnswers = {QMessageBox::Yes};
    const SaveFileChoice agreed = chooseSaveFile(nullptr, QStringLiteral("Log"), QStringLiteral("."), filter);
    EXPECT_EQ(agreed.path, folder.filePath(QStringLiteral("devlog.txt")));
    EXPECT_TRUE(agreed.replaces);
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(plantedBytes(), "the user's notes") << "choosing writes nothing";
}

TEST_F(ChoosingASaveFile, AFreeNameOrACancelIsNotAskedAbout) {
    // other becomes other.txt, which does not exist, so there is nothing to ask and nothing to
    // replace.
    prompts.saveAnswer = folder.filePath(QStringLiteral("other"));
    const SaveFileChoice choice = chooseSaveFile(nullptr, QStringLiteral("Log"), QStringLiteral("."), filter);
    EXPECT_EQ(choice.path, folder.filePath(QStringLiteral("other.txt")));
    EXPECT_FALSE(choice.replaces);
    // An empty answer stands for a cancelled dialog; it must come back empty, without a suffix or
    // a question.
    prompts.saveAnswer.clear();
    EXPECT_TRUE(chooseSaveFile(nullptr, QStringLiteral("Log"), QStringLiteral("."), filter).path.isEmpty());
    // Covers both calls above, the free name and the cancel.
    EXPECT_TRUE(prompts.questions.empty());
    // The existing name typed whole is asked about like one reached by the suffix.
    prompts.saveAnswer = folder.filePath(QStringLiteral("devlog.txt"));
    prompts.pressEnter = true;
    EXPECT_TRUE(chooseSaveFile(nullptr, QStringLiteral("Log"), QStringLiteral("."), filter).path.isEmpty());
    // The list was empty until this call, so the one question belongs to the name typed whole.
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(plantedBytes(), "the user's notes");
}

} // namespace
