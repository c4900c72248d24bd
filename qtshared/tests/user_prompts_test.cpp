// The prompt seam's own message boxes, answered on screen (offscreen) as a user answers them.
#include "UserPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Runs answer on the box once it is on screen, while choose() waits for it.
int chooseAnswering(const QStringList& buttons, int cancelIndex, int defaultIndex,
                    const std::function<void(QMessageBox*)>& answer) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        answer(box);
    });
    return userPrompts().choose(nullptr, QMessageBox::Question, "Question", "Clear the list?", buttons,
                                cancelIndex, defaultIndex);
}

QStringList shownButtonTexts(QMessageBox* box) {
    // In the order the box lays them out, left to right.
    QList<QAbstractButton*> shown = box->findChild<QDialogButtonBox*>()->buttons();
    std::sort(shown.begin(), shown.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QAbstractButton* button : shown)
        texts << button->text();
    return texts;
}

const QStringList kButtons{"Clear, then start scan", "Do NOT clear, then start scan", "cancel"};

TEST(ChoiceBox, ShowsTheCallersButtonsInOrderAndAnswersTheOneClicked) {
    for (int clicked = 0; clicked < kButtons.size(); ++clicked) {
        QStringList shown;
        const int answer = chooseAnswering(kButtons, 2, 2, [&](QMessageBox* box) {
            shown = shownButtonTexts(box);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == kButtons[clicked]) QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(shown, kButtons);
        EXPECT_EQ(answer, clicked);
    }
}

TEST(ChoiceBox, EscapeClosingAndEnterAnswerTheCancelAndDefaultButtons) {
    const struct {
        const char* how;
        std::function<void(QMessageBox*)> act;
        int cancelIndex;
        int defaultIndex;
        int expected;
    } cases[] = {
        {"escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 2, 0, 2},
        {"window closed", [](QMessageBox* box) { box->close(); }, 2, 0, 2},
        {"enter on the default", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 2, 1, 1},
        {"enter, cancel default", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 2, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseAnswering(kButtons, c.cancelIndex, c.defaultIndex, c.act), c.expected) << c.how;
}

// Runs act on the box once it is on screen, while ask() waits for it.
QMessageBox::StandardButton askAnswering(QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         const std::function<void(QMessageBox*)>& act) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(box);
    });
    return userPrompts().ask(nullptr, QMessageBox::Question, "Question", "modified, save it?", buttons,
                             defaultButton);
}

// Escape and the close button choose the box's escape button, the same one the fake prompts give
// for them; Enter takes the default button.
TEST(QuestionBox, EscapeClosingAndEnterAnswerAsTheFakePromptsDo) {
    using B = QMessageBox;
    const auto escape = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
    const auto close = [](QMessageBox* box) { box->close(); };
    const auto enter = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); };
    const struct {
        const char* how;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        std::function<void(QMessageBox*)> act;
        QMessageBox::StandardButton expected;
    } cases[] = {
        {"escape, yes no cancel", B::Yes | B::No | B::Cancel, B::Yes, escape, B::Cancel},
        {"closed, yes no cancel", B::Yes | B::No | B::Cancel, B::Yes, close, B::Cancel},
        {"enter, yes no cancel", B::Yes | B::No | B::Cancel, B::Yes, enter, B::Yes},
        {"escape, yes no", B::Yes | B::No, B::No, escape, B::No},
        {"closed, yes no", B::Yes | B::No, B::No, close, B::No},
        {"enter, yes no, no default", B::Yes | B::No, B::No, enter, B::No},
        {"escape, ok alone", B::Ok, B::NoButton, escape, B::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(askAnswering(c.buttons, c.defaultButton, c.act), c.expected);
        if (std::string(c.how).rfind("enter", 0) != 0) {
            EXPECT_EQ(escapeButtonOf(c.buttons), c.expected) << "the fake prompts answer Escape alike";
        }
    }
}

// A Yes and No question whose Yes destroys answers No to Enter, as the fake prompts do; one whose Yes
// keeps everything answers Yes. Escape and the close button answer No to both.
TEST(YesNoQuestion, EnterTakesNoWhenYesDestroys) {
    const auto escape = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
    const auto close = [](QMessageBox* box) { box->close(); };
    const auto enter = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); };
    const struct {
        const char* how;
        YesEffect effect;
        std::function<void(QMessageBox*)> act;
        bool yes;
    } cases[] = {
        {"enter, destroys", YesEffect::Destroys, enter, false},
        {"escape, destroys", YesEffect::Destroys, escape, false},
        {"closed, destroys", YesEffect::Destroys, close, false},
        {"enter, keeps", YesEffect::Keeps, enter, true},
        {"escape, keeps", YesEffect::Keeps, escape, false},
        {"closed, keeps", YesEffect::Keeps, close, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownDefault = box->standardButton(box->defaultButton());
            c.act(box);
        });
        EXPECT_EQ(
            userPrompts().askYesNo(nullptr, QMessageBox::Question, "Question", "Delete the file?", c.effect),
            c.yes);
        EXPECT_EQ(shownDefault, yesNoDefaultButton(c.effect));
    }
    EXPECT_EQ(yesNoDefaultButton(YesEffect::Destroys), QMessageBox::No);
    EXPECT_EQ(yesNoDefaultButton(YesEffect::Keeps), QMessageBox::Yes);
}

} // namespace

namespace {

QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages << message;
}

// Without a program to open a file with, the caller says so in a box of its own: nothing is printed
// beside it, and the messages printed before and after go where they went.
TEST(OpeningAFile, WithoutAProgramForItFailsWithoutAWordOnTheTerminal) {
    const QByteArray path = qgetenv("PATH");
    const QString empty = QDir::tempPath() + "/no-programs";
    QDir().mkpath(empty);
    qputenv("PATH", empty.toUtf8());
    const QtMessageHandler before = qInstallMessageHandler(captureMessage);
    capturedMessages.clear();
    QFile manual(QDir::tempPath() + "/manual.pdf");
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    const bool opened = userPrompts().openUrl(QUrl::fromLocalFile(manual.fileName()));
    qWarning("after the call");
    qInstallMessageHandler(before);
    qputenv("PATH", path);
    EXPECT_FALSE(opened);
    EXPECT_EQ(capturedMessages, QStringList{"after the call"});
}

} // namespace
