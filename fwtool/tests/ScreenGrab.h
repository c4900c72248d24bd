// Screenshots of the service programs' windows for a person to look at (scripts/screenshots-tools):
// saving what a window shows, and answering modal windows as they come up. Shared by the
// maintenance tool's and the launcher's screenshot programs.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

// Lets the window system draw for a while.
inline void settle(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Saves the window as it stands on the screen (under Xvfb: the X server's pixels, with the window
// manager's frame); where there is no screen to read (offscreen), as the widget draws itself.
inline bool saveScreenshot(QWidget* window, const QString& path) {
    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Under a window manager the frame is known once the manager has framed the mapped window.
        QDeadlineTimer framed(3000);
        auto isFramed = [window] {
            const QWindow* handle = window->windowHandle();
            return handle && handle->isExposed() && !handle->frameMargins().isNull();
        };
        while (!isFramed() && !framed.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QRect frame = window->frameGeometry();
        shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    if (shot.isNull()) shot = window->grab();
    const bool saved = shot.save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", qUtf8Printable(path));
    return saved;
}

// Calls answer with each modal window once it has been up for a moment, and again whenever another
// modal window was answered in between (a dialog that comes back after its message box).
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer, int settleMs = 500)
        : answer_(std::move(answer)), settleMs_(settleMs) {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
        timer_.start(20);
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered_) return;
        if (modal != pending_) {
            pending_ = modal;
            since_.start();
            return;
        }
        if (since_.elapsed() < settleMs_) return;
        answered_ = modal;
        // Answered from a fresh event: an answer may open the next modal window, whose loop must
        // not run inside this timer's call (the timer would not fire again until it ends).
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(modal)] {
            if (window) answer_(window);
        });
    }

    std::function<void(QWidget*)> answer_;
    int settleMs_;
    QTimer timer_;
    QPointer<QWidget> pending_;
    QPointer<QWidget> answered_;
    QElapsedTimer since_;
};
