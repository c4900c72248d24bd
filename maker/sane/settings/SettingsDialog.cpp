/*
 * Builds a form with one combo box per requested setting and turns the button that closes it into
 * an answer. Each box stores its setting's numbers as item data beside the translated texts, so
 * reading, picking and scripted answers work on numbers and not on what is shown. The buttons go
 * through finish to accept or reject and so to done, where the answer is written to the descriptor
 * once. Call answerTo before the window closes, and stayAbove before it is shown, because changing
 * window flags hides a visible window.
 */
#include "SettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// A range offers at most this many values; a wider one is offered in larger steps.
constexpr int MostRangeValues = 64;
// Room for the title bar's icon and buttons beside the title, and the widest the window gets for it.
constexpr int TitleBarButtons = 160;
constexpr int WidestWindow = 900;

QString modeText(int32_t value) {
    switch (value) {
    case 0:
        return SettingsDialog::tr("Black and white");
    case 1:
        return SettingsDialog::tr("Grey");
    case 2:
        return SettingsDialog::tr("Colour");
    default:
        return QString::number(value);
    }
}

QString paperText(int32_t value) {
    switch (value) {
    case 1:
        return SettingsDialog::tr("A4 (210 x 297 mm)");
    case 3:
        return SettingsDialog::tr("Letter (8.5 x 11 in)");
    case 4:
        return SettingsDialog::tr("Legal (8.5 x 14 in)");
    case 5:
        return SettingsDialog::tr("A5 (148 x 210 mm)");
    default:
        return SettingsDialog::tr("Paper size %1").arg(value);
    }
}

QString valueText(const std::string& key, int32_t value) {
    if (key == vlsane::SettingColorMode) return modeText(value);
    if (key == vlsane::SettingResolution) return SettingsDialog::tr("%1 dpi").arg(value);
    if (key == vlsane::SettingDuplex)
        return value ? SettingsDialog::tr("Both sides") : SettingsDialog::tr("One side");
    if (key == vlsane::SettingPaperSize) return paperText(value);
    return QString::number(value);
}

// A key without a text of its own is shown as it came, and valueText then shows plain numbers, so
// a setting unknown here still gets a usable row.
QString labelText(const std::string& key) {
    if (key == vlsane::SettingColorMode) return SettingsDialog::tr("Colour mode:");
    if (key == vlsane::SettingResolution) return SettingsDialog::tr("Resolution:");
    if (key == vlsane::SettingDuplex) return SettingsDialog::tr("Sides:");
    if (key == vlsane::SettingPaperSize) return SettingsDialog::tr("Paper size:");
    return QString::fromStdString(key);
}

// For a Range, items holds minimum, maximum and step in that order; a step above zero is a
// precondition of the loops below.
std::vector<int32_t> offeredValues(const vlsane::SettingsChoice& choice) {
    std::vector<int32_t> values;
    switch (choice.kind) {
    case vlsane::SettingsChoice::List:
        values = choice.items;
        break;
    case vlsane::SettingsChoice::Bool:
        values = {0, 1};
        break;
    case vlsane::SettingsChoice::Range: {
        // 64 bits keep the difference, and the last addition past the maximum, from overflowing
        // when the limits lie near the ends of int32_t.
        const int64_t minimum = choice.items[0];
        const int64_t maximum = choice.items[1];
        int64_t step = choice.items[2];
        // Doubling keeps the offered values on the device's own steps. For 0 to 1000 in steps of 1
        // the step grows to 16, which gives 1000 / 16 + 1 = 63 values; the last is then 992, not
        // the maximum.
        while ((maximum - minimum) / step + 1 > MostRangeValues)
            step *= 2;
        for (int64_t value = minimum; value <= maximum; value += step)
            values.push_back(static_cast<int32_t>(value));
        break;
    }
    }
    // A current value off the steps, such as 275 between 250 and 300, is sorted in so that the
    // window can show it and hand it back unchanged. A Bool needs no such entry, as addChoice
    // reduces its value to 0 or 1.
    if (std::find(values.begin(), values.end(), choice.current) == values.end() &&
        choice.kind != vlsane::SettingsChoice::Bool) {
        values.push_back(choice.current);
        std::sort(values.begin(), values.end());
    }
    return values;
}

} // namespace

SettingsDialog::SettingsDialog(const vlsane::SettingsRequest& request, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(request.device.empty()
                       ? tr("Scan settings")
                       : tr("Scan settings - %1").arg(QString::fromStdString(request.device)));
    // Another process owns the window of the application that asked: this one stays above it (above
    // every window until stayAbove names the host's).
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // Wide enough for its title (with the title bar's buttons), which names the device.
    setMinimumWidth(std::min(fontMetrics().horizontalAdvance(windowTitle()) + TitleBarButtons, WidestWindow));
    auto* form = new QFormLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (const vlsane::SettingsChoice& choice : request.choices) {
        // The first choice with a key wins; a second box would take its place in boxes_ and leave
        // a row that no answer reads.
        if (boxes_.count(choice.key)) continue;
        addChoice(choice);
        // The layout makes the box a child of the dialog, so boxes_ holds pointers it does not
        // own.
        form->addRow(labelText(choice.key), boxes_[choice.key]);
    }
    if (request.choices.empty()) layout->addWidget(new QLabel(tr("This scanner has no settings to choose.")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Without this button scanButton_ stays null, which play refuses like an unknown word.
    if (request.mayScan) {
        scanButton_ = new QPushButton(tr("Scan"));
        scanButton_->setObjectName(QStringLiteral("scanButton"));
        buttons->addWidget(scanButton_);
        connect(scanButton_, &QPushButton::clicked, this, [this] { finish(vlsane::SettingsAnswer::Scan); });
    }
    okButton_ = new QPushButton(tr("OK"));
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(tr("Cancel"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    connect(okButton_, &QPushButton::clicked, this, [this] { finish(vlsane::SettingsAnswer::Accept); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { finish(vlsane::SettingsAnswer::Cancel); });
}

void SettingsDialog::addChoice(const vlsane::SettingsChoice& choice) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromStdString(choice.key) + QStringLiteral("Box"));
    for (int32_t value : offeredValues(choice))
        box->addItem(valueText(choice.key, value), value);
    // A Bool of 5 selects 1. std::max turns findData's -1 for a missing value into the first item.
    box->setCurrentIndex(std::max(0, box->findData(choice.kind == vlsane::SettingsChoice::Bool
                                                       ? static_cast<int32_t>(choice.current != 0)
                                                       : choice.current)));
    boxes_[choice.key] = box;
}

void SettingsDialog::finish(vlsane::SettingsAnswer::Action action) {
    // Has to be set before accept or reject, since done already reads it through answer while they
    // run.
    action_ = action;
    if (action == vlsane::SettingsAnswer::Cancel)
        reject();
    else
        accept();
}

vlsane::SettingsAnswer SettingsDialog::answer() const {
    vlsane::SettingsAnswer answer;
    // The title bar's close and the Escape key reject without passing through finish, so the
    // dialog's result is asked first and action_ counts only after an accept.
    answer.action = result() == QDialog::Accepted ? action_ : vlsane::SettingsAnswer::Cancel;
    if (answer.action == vlsane::SettingsAnswer::Cancel) return answer;
    // The map gives the values sorted by key, whatever the order of the request.
    for (const auto& [key, box] : boxes_)
        answer.values.emplace_back(key, box->currentData().toInt());
    return answer;
}

// The flag is changed before winId, because a flag change can replace the native window that the
// host is then set on. Without a host the window stays above all others.
void SettingsDialog::stayAbove(QWindow* host) {
    if (!host) return;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    winId(); // the window's own native window, which names its host to the window manager
    if (QWindow* own = windowHandle()) own->setTransientParent(host);
}

void SettingsDialog::answerTo(int descriptor) {
    answerDescriptor_ = descriptor;
    // Descriptors 0 to 2 keep their flags here, and done leaves them open.
    if (descriptor > STDERR_FILENO) {
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags >= 0) ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
    }
}

void SettingsDialog::done(int result) {
    // Comes first because it stores the result that answer reads below.
    QDialog::done(result);
    if (answerDescriptor_ < 0) return;
    const int descriptor = answerDescriptor_;
    // Forgotten before the write, so a second call of done neither writes again nor touches a
    // closed descriptor.
    answerDescriptor_ = -1;
    answerWritten_ = vlsane::writeWhole(descriptor, vlsane::writeAnswer(answer()));
    if (descriptor > STDERR_FILENO) ::close(descriptor);
}

bool SettingsDialog::choose(const std::string& key, int32_t value) {
    const auto found = boxes_.find(key);
    if (found == boxes_.end()) return false;
    const int index = found->second->findData(value);
    if (index < 0) return false;
    found->second->setCurrentIndex(index);
    return true;
}

bool SettingsDialog::play(const QString& script) {
    const QStringList words = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return false;
    // Picks take effect one by one: "colorMode=0 resolution=275 accept" can leave colorMode
    // changed though it returns false. The last word is kept for the button, so a script of picks
    // alone fails.
    for (int i = 0; i + 1 < words.size(); ++i) {
        const QStringList pick = words[i].split(QLatin1Char('='));
        bool number = false;
        // A word without exactly one "=" leaves number false and is refused with the malformed
        // numbers.
        const int value = pick.size() == 2 ? pick[1].toInt(&number) : 0;
        if (!number || !choose(pick[0].toStdString(), value)) return false;
    }
    const QString& last = words.last();
    QPushButton* button = last == QLatin1String("scan")     ? scanButton_
                          : last == QLatin1String("accept") ? okButton_
                          : last == QLatin1String("cancel") ? cancelButton_
                                                            : nullptr;
    if (!button) return false;
    button->click();
    return true;
}
