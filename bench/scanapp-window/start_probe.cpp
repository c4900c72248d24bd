// Preloaded (LD_PRELOAD) into a program whose start is measured. When the program's first top-level
// window has been shown and its event loop has turned once (the window's first frame is drawn), it
// writes one StartReport to the descriptor named by VL_START_PROBE_FD and ends the process at once:
// what is measured is the start, not the program's end.
#include "start_report.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <link.h>
#include <unistd.h>

namespace {

int countLoadedObject(struct dl_phdr_info* info, size_t, void* data) {
    // The program itself and the kernel's vDSO come without a file name.
    if (info->dlpi_name && *info->dlpi_name) ++*static_cast<uint32_t*>(data);
    return 0;
}

void reportAndEnd(const QWidget* window) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    vlbench::StartReport report;
    report.shownAtNs = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
    ::dl_iterate_phdr(countLoadedObject, &report.libraries);
    report.libraries -= 1; // this probe
    report.width = uint32_t(window->width());
    report.height = uint32_t(window->height());
    const char* descriptor = std::getenv("VL_START_PROBE_FD");
    if (descriptor) {
        const ssize_t written = ::write(std::atoi(descriptor), &report, sizeof report);
        (void)written;
    }
    ::_exit(0);
}

class FirstWindowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) {
                seen_ = true;
                QTimer::singleShot(0, [widget] { reportAndEnd(widget); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

void watchForTheFirstWindow() {
    qApp->installEventFilter(new FirstWindowWatcher(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheFirstWindow)
