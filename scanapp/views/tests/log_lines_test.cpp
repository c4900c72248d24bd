// The page views' debug lines (a widget's end, a drag over it) go to the program's log, as the
// scanning road's lines do; Qt's message output, which reaches the user's terminal, gets none of them.
#include "VLImgThumb.h"
#include "VLImgView.h"
#include "Widget_Imgproc_Base.h"

#include <VLBase.h>

#include <QApplication>
#include <QDate>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Every debug or informational message Qt's output is handed while it lives.
class QtDebugOutput {
public:
    // The list is set before the handler goes in, so a message that arrives at once already has
    // somewhere to go.
    QtDebugOutput() {
        recorded_ = &messages;
        previous_ = qInstallMessageHandler(&QtDebugOutput::record);
    }
    // The earlier handler is put back first. Only then is the pointer cleared, as the list it
    // points to is about to be destroyed.
    ~QtDebugOutput() {
        qInstallMessageHandler(previous_);
        recorded_ = nullptr;
    }
    // A copy would leave the static pointer on the first object's list and would restore the
    // handler a second time when it ends.
    QtDebugOutput(const QtDebugOutput&) = delete;
    QtDebugOutput& operator=(const QtDebugOutput&) = delete;

    QStringList messages;

private:
    // Warnings and worse are not recorded, so they don't fail a test that expects silence. Every
    // message is still passed on to the earlier handler, if there was one.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (recorded_ && (type == QtDebugMsg || type == QtInfoMsg)) recorded_->append(message);
        if (previous_) previous_(type, context, message);
    }
    // Qt's handler is a plain function pointer with no user data, so the state has to be static.
    // This allows one live object at a time.
    static inline QStringList* recorded_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
};

// Returns the whole log file of the current day, or an empty array if the folder can't be had or
// the file doesn't open, as when nothing has been logged yet. The folder is joined to the file
// name as it stands, so it must end with its own separator.
QByteArray todaysLog() {
    std::vector<char> folder(4096, '\0');
    if (VLBase_GetLogFilePath(folder.data(), unsigned(folder.size())) != VL_OK) return {};
    QFile log(QString::fromUtf8(folder.data()) + QDate::currentDate().toString("yyyyMMdd") + ".log");
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A drag that carries one local file, as a file manager's does.
struct FileDrag {
    // The path is only carried as a URL; no file is created for it here.
    FileDrag() { mime.setUrls({QUrl::fromLocalFile("/tmp/dropped.png")}); }
    // sendEvent delivers before it returns, so the event may live on the stack. It also goes
    // straight to the widget, with no real drag from the window system.
    void enter(QWidget& widget) {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    void move(QWidget& widget) {
        QDragMoveEvent event(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    void leave(QWidget& widget) {
        QDragLeaveEvent event;
        QApplication::sendEvent(&widget, &event);
    }
    // The enter and move events hold only a pointer to this data, so the FileDrag must outlive
    // their delivery.
    QMimeData mime;
};

struct LogLineCase {
    const char* name;
    // Builds its widgets inside the call, so they are destroyed, and their closing lines logged,
    // before the log is read again.
    std::function<void()> act;
    const char* line; // the line the log gains
};

void PrintTo(const LogLineCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewLogLine : public testing::TestWithParam<LogLineCase> {};

// The log is read before and after the action, and the difference is what the action wrote. The
// action makes widgets, so a QApplication must already exist.
TEST_P(ViewLogLine, GoesToTheLogAndNotToTheTerminal) {
    const QByteArray before = todaysLog();
    QtDebugOutput terminal;
    GetParam().act();
    const QByteArray after = todaysLog();
    // Holds only if the log was appended to. Cutting off the old length below would otherwise
    // yield a meaningless remainder.
    ASSERT_TRUE(after.startsWith(before));
    const QByteArray added = after.mid(before.size());
    // The level mark in front and the line end behind pin the whole text of the line. Other lines
    // may stand around it: a viewer that gets a drag also logs its own end.
    EXPECT_TRUE(added.contains(QByteArray("[DEB] ") + GetParam().line + "\r\n")) << added.toStdString();
    EXPECT_TRUE(terminal.messages.isEmpty()) << terminal.messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ViewLogLine,
                         testing::Values(LogLineCase{"viewer ends", [] { VLImgView view; }, "~VLImgView"},
                                         LogLineCase{"drag enters the viewer",
                                                     [] {
                                                         VLImgView view;
                                                         // The temporary FileDrag lives until the end of this
                                                         // statement, past the delivery of the event.
                                                         FileDrag().enter(view);
                                                     },
                                                     "dragEnterEvent"},
                                         LogLineCase{"drag leaves the viewer",
                                                     [] {
                                                         VLImgView view;
                                                         FileDrag drag;
                                                         drag.enter(view);
                                                         drag.leave(view);
                                                     },
                                                     "dragLeaveEvent"},
                                         LogLineCase{"page list ends",
                                                     [] {
                                                         // Declared before the list that is built on it, so
                                                         // it is destroyed after the list.
                                                         PageList pages;
                                                         VLImgThumb list(pages);
                                                     },
                                                     "~VLImgThumb"},
                                         LogLineCase{"drag moves over the page list",
                                                     [] {
                                                         PageList pages;
                                                         VLImgThumb list(pages);
                                                         list.resize(300, 400);
                                                         FileDrag drag;
                                                         drag.enter(list);
                                                         // There are no pages, so wherever the drag is over
                                                         // the list the insert position is 0.
                                                         drag.move(list);
                                                         drag.leave(list);
                                                     },
                                                     "current insert pos=0"},
                                         LogLineCase{"adjustment controls end",
                                                     [] { Widget_Imgproc_Base controls; },
                                                     "~Widget_Imgproc_Base"}),
                         [](const testing::TestParamInfo<LogLineCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, so "page list ends" becomes "page_list_ends".
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

} // namespace
