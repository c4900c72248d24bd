// Test stand-in for the prompt seam: records every box and question, answers from scripted values,
// opens nothing. Installed for its lifetime.
#pragma once

#include "UserPrompts.h"

#include <QStringList>

#include <deque>
#include <vector>

class FakeUserPrompts : public UserPrompts {
public:
    struct Shown {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        // Of ask(): the buttons offered and the one Enter takes.
        QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // Scripted in buttonAnswers, these stand for keys rather than buttons: what the real box answers
    // to Escape or its close button (its escape button), and to Enter (its default button).
    static constexpr QMessageBox::StandardButton kEscape = QMessageBox::Escape;
    static constexpr QMessageBox::StandardButton kEnter = QMessageBox::Default;

    FakeUserPrompts() { setUserPrompts(this); }
    ~FakeUserPrompts() override { setUserPrompts(nullptr); }
    FakeUserPrompts(const FakeUserPrompts&) = delete;
    FakeUserPrompts& operator=(const FakeUserPrompts&) = delete;

    void inform(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) override {
        shown.push_back({icon, title, text, QMessageBox::Ok, QMessageBox::Ok});
    }
    // Answers the next scripted answer, else answerYes.
    bool askYesNo(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) override {
        questions.push_back({icon, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton});
        if (yesNoAnswers.empty()) return answerYes;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    // Answers the next scripted button or key, else the default button, else the first of the buttons.
    QMessageBox::StandardButton ask(QWidget*, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        questions.push_back({icon, title, text, buttons, defaultButton});
        if (!buttonAnswers.empty()) {
            QMessageBox::StandardButton answer = buttonAnswers.front();
            buttonAnswers.pop_front();
            if (answer == kEscape) return escapeButtonOf(buttons);
            if (answer != kEnter) return answer;
        }
        if (defaultButton != QMessageBox::NoButton) return defaultButton;
        for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
            if (buttons & bit) return QMessageBox::StandardButton(bit);
        return QMessageBox::NoButton;
    }
    // Answers the next scripted index, else the default button, else the cancel button.
    int choose(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
               const QStringList& buttons, int cancelIndex, int defaultIndex) override {
        questions.push_back({icon, title, text, QMessageBox::NoButton, QMessageBox::NoButton});
        choiceButtons.push_back(buttons);
        if (!choiceAnswers.empty()) {
            const int answer = choiceAnswers.front();
            choiceAnswers.pop_front();
            return answer;
        }
        return defaultIndex >= 0 ? defaultIndex : cancelIndex;
    }
    QColor chooseColor(QWidget*, const QColor&, const QString&) override { return colorAnswer; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return openAnswer;
    }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override {
        return openAnswers;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return saveAnswer;
    }
    QString existingFolder(QWidget*, const QString&, const QString&) override { return folderAnswer; }
    bool openUrl(const QUrl& url) override {
        openedUrls.push_back(url);
        return openUrlResult;
    }

    QStringList shownTexts() const {
        QStringList texts;
        for (const Shown& box : shown)
            texts << box.text;
        return texts;
    }

    std::vector<Shown> shown;
    std::vector<Shown> questions;
    bool answerYes = true;
    std::deque<bool> yesNoAnswers; // for askYesNo, in order, before answerYes
    std::deque<QMessageBox::StandardButton> buttonAnswers;
    // The button texts of every choice offered, in order, and the indexes to answer.
    std::vector<QStringList> choiceButtons;
    std::deque<int> choiceAnswers;
    QColor colorAnswer;
    QString openAnswer;
    QStringList openAnswers;
    QString saveAnswer;
    QString folderAnswer;
    std::vector<QUrl> openedUrls;
    bool openUrlResult = true;
};
