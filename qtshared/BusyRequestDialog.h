// A request to a server made on a worker thread, so that the window keeps painting while it waits:
// a small modal box with a busy bar and Cancel, and a busy cursor, for as long as the request runs.
// Each program passes the request through its own version client and says how to cancel it.
#pragma once

#include "Worker.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class BusyRequestDialog : public QDialog {
    Q_OBJECT
public:
    // Runs on the worker thread; answers the request's result code.
    using Request = std::function<int()>;
    // Called on the GUI thread when the user cancels, and again now and then until the request has
    // ended; must make the request end soon (null: the request runs to its own time limit).
    using Cancel = std::function<void()>;

    BusyRequestDialog(const QString& text, Request request, Cancel cancel, QWidget* parent = nullptr);
    // Waits for the worker, which has ended unless run() was never called.
    ~BusyRequestDialog() override;

    // Starts the request and returns once it has ended: Accepted when it ran to its end (its code in
    // requestResult()), Rejected when the user cancelled it. Called once.
    int run();
    int requestResult() const { return result_; }

    // What to tell the user when the server gave no answer.
    static QString unreachableText();

    QLabel* label = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* pbtn_cancel = nullptr;

public slots:
    // Escape and the close button cancel as the button does; the box stays until the request ends.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cancelRequest();
    void onRequestEnded(int result);

    Request request_;
    Cancel cancel_;
    QTimer* cancelAgain_ = nullptr;
    int result_ = 1; // GUI thread: the request's code once it ended
    bool cancelling_ = false;
    bool ended_ = false;
    Worker worker_; // last: joined before the request it runs goes
};

// Runs request in a BusyRequestDialog with the given text; answers the dialog's outcome and, when
// it ran to its end, the request's result code in result.
struct BusyRequestOutcome {
    bool cancelled = false;
    int result = 1;
};
BusyRequestOutcome runBusyRequest(QWidget* parent, const QString& text, BusyRequestDialog::Request request,
                                  BusyRequestDialog::Cancel cancel);
