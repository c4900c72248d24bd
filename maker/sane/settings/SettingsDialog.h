// The simulated scanner's settings window: the options its device offers (colour mode,
// resolution, sides, paper size) and OK, Cancel and, where the caller allows it, Scan.
#pragma once

#include "SettingsProtocol.h"

#include <QCoreApplication>
#include <QDialog>

#include <map>
#include <string>

class QComboBox;
class QWindow;
class QPushButton;

class SettingsDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(SettingsDialog) // texts in its own context, without moc

public:
    explicit SettingsDialog(const vlsane::SettingsRequest& request, QWidget* parent = nullptr);

    // The values shown now and the button that closed the window (Cancel until one did).
    vlsane::SettingsAnswer answer() const;
    // The answer is written to `descriptor` as the window closes, however it closes, and the
    // descriptor closed then (not the standard output): the driver has it at once, and nothing the
    // program starts or does afterwards holds it. The descriptor is not handed to programs started
    // meanwhile.
    void answerTo(int descriptor);
    // Keeps the window above `host` (a window of the program that asked) only, instead of above
    // every window: the host's own questions then come above it.
    void stayAbove(QWindow* host);
    // The answer was written whole.
    bool answerWritten() const { return answerWritten_; }
    void done(int result) override;
    // Shows `value` for the setting `key`, as a user's pick would; false when the window offers
    // no such setting or value.
    bool choose(const std::string& key, int32_t value);
    // Plays a scripted answer: "key=value ..." picks, then "scan", "accept" or "cancel" presses
    // that button. False (and nothing pressed) when a word cannot be played.
    bool play(const QString& script);

private:
    void addChoice(const vlsane::SettingsChoice& choice);
    void finish(vlsane::SettingsAnswer::Action action);

    std::map<std::string, QComboBox*> boxes_; // by setting key
    QPushButton* scanButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    vlsane::SettingsAnswer::Action action_ = vlsane::SettingsAnswer::Cancel;
    int answerDescriptor_ = -1;
    bool answerWritten_ = false;
};
