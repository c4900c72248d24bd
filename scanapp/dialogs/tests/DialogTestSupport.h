// Helpers of the dialog tests: a clean config.ini per test, answering a dialog that runs modally,
// and the program's catalogues for one language.
#pragma once

#include "shared/tests/config_test_support.h"

#include <QFileDialog>
#include <QString>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Each test starts and ends without config.ini.
class ConfigTest : public testing::Test {
protected:
    void SetUp() override { removeConfigFolder(); }
    void TearDown() override { removeConfigFolder(); }
};

// Runs `act` on the next modal widget of type W once it is shown (bounded wait); `act` must
// close it. Answers false from done() while it never appeared.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<bool(QWidget*)> act);
    ~ModalAnswerer();
    bool done() const { return *done_; }

private:
    std::shared_ptr<bool> done_;
    std::unique_ptr<QTimer> timer_;
};

template <class W>
ModalAnswerer answerModal(std::function<void(W*)> act) {
    return ModalAnswerer([act](QWidget* modal) {
        W* typed = qobject_cast<W*>(modal);
        if (!typed) return false;
        act(typed);
        return true;
    });
}

// Installs the scanning application's catalogue of "zh_CN" or "zh_EN" and, for Chinese, Qt's own.
class Language {
public:
    explicit Language(const QString& name);
    ~Language();

private:
    std::vector<std::unique_ptr<QTranslator>> translators;
};

// Waits, bounded, until the condition holds while events are processed.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Chooses a filter the way a user does: a key press on the file dialog's type box.
void chooseFilter(QFileDialog* fileDialog, int index);
