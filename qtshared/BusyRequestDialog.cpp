#include "BusyRequestDialog.h"

#include "DialogFlags.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How often a cancel is repeated until the request has ended: a request that had not quite begun
// when the user cancelled meets the next one.
constexpr int kCancelRepeatMs = 200;

// The busy cursor for the lifetime of the guard.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

BusyRequestDialog::BusyRequestDialog(const QString& text, Request request, Cancel cancel, QWidget* parent)
    : QDialog(parent), request_(std::move(request)), cancel_(std::move(cancel)) {
    setObjectName(QStringLiteral("BusyRequestDialog"));
    setWindowTitle(tr("Please wait"));
    setWindowFlags(kCloseOnlyDialogFlags);
    auto* column = new QVBoxLayout(this);
    label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    column->addWidget(label);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 0); // a busy bar: how long a server takes is unknown
    progressBar->setTextVisible(false);
    column->addWidget(progressBar);
    auto* row = new QHBoxLayout;
    pbtn_cancel = new QPushButton(tr("Cancel"), this);
    pbtn_cancel->setObjectName(QStringLiteral("pbtn_cancel"));
    row->addStretch(1);
    row->addWidget(pbtn_cancel);
    column->addLayout(row);
    setMinimumWidth(360);
    connect(pbtn_cancel, &QPushButton::clicked, this, &BusyRequestDialog::cancelRequest);
    // A request that threw ended without its code: it failed.
    connect(&worker_, &Worker::failed, this, [this] { onRequestEnded(1); });
    cancelAgain_ = new QTimer(this);
    cancelAgain_->setInterval(kCancelRepeatMs);
    connect(cancelAgain_, &QTimer::timeout, this, [this] {
        if (cancel_) cancel_();
    });
}

BusyRequestDialog::~BusyRequestDialog() {
    worker_.wait();
}

int BusyRequestDialog::run() {
    const bool started = worker_.start([this](const Worker::Control&) { return request_ ? request_() : 1; },
                                       [this](int result) { onRequestEnded(result); });
    if (!started) {
        // No worker: the request runs here rather than not at all.
        result_ = request_ ? request_() : 1;
        return QDialog::Accepted;
    }
    BusyCursor cursor;
    return exec();
}

QString BusyRequestDialog::unreachableText() {
    return tr("The server could not be reached. Please check your network connection and try again.");
}

void BusyRequestDialog::cancelRequest() {
    if (ended_ || cancelling_) return;
    cancelling_ = true;
    pbtn_cancel->setEnabled(false);
    label->setText(tr("Cancelling..."));
    if (cancel_) {
        cancel_();
        cancelAgain_->start();
    }
}

void BusyRequestDialog::onRequestEnded(int result) {
    ended_ = true;
    result_ = result;
    cancelAgain_->stop();
    // A request that succeeded as the user cancelled has still done its work.
    done(cancelling_ && result_ != 0 ? QDialog::Rejected : QDialog::Accepted);
}

void BusyRequestDialog::reject() {
    if (ended_) {
        QDialog::reject();
        return;
    }
    cancelRequest();
}

void BusyRequestDialog::closeEvent(QCloseEvent* event) {
    if (ended_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    cancelRequest();
}

BusyRequestOutcome runBusyRequest(QWidget* parent, const QString& text, BusyRequestDialog::Request request,
                                  BusyRequestDialog::Cancel cancel) {
    BusyRequestDialog dialog(text, std::move(request), std::move(cancel), parent);
    BusyRequestOutcome outcome;
    outcome.cancelled = dialog.run() != QDialog::Accepted;
    outcome.result = dialog.requestResult();
    return outcome;
}
