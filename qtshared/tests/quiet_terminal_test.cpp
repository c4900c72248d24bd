// The one line of Qt's X11 layer the programs keep from the terminal, and nothing else.
#include "QuietTerminal.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry captured state.
QStringList printed;
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    printed << message;
}

// A category is known by its name, so messages logged here look like those of Qt's own X11 layer.
Q_LOGGING_CATEGORY(xcbCategory, "qt.qpa.xcb")
Q_LOGGING_CATEGORY(otherCategory, "vl.other")

TEST(QuietTerminal, OnlyTheFrameWalkErrorOfQtsX11LayerIsDropped) {
    // The capture goes in first, so that whatever the filter lets through ends up in printed.
    const QtMessageHandler before = qInstallMessageHandler(capture);
    vl::keepKnownQtNoiseFromTheTerminal();
    const char* frameWalk = "QXcbConnection: XCB error: 3 (BadWindow), sequence: 1709, resource id: 2098898, "
                            "major code: 40 (TranslateCoords), minor code: 0";
    // Differs from the dropped line in the request, and the next one in the error, so neither half
    // alone may be enough to drop a message.
    const char* otherRequest =
        "QXcbConnection: XCB error: 3 (BadWindow), sequence: 17, resource id: 2098898, "
        "major code: 20 (GetProperty), minor code: 0";
    const char* otherError =
        "QXcbConnection: XCB error: 9 (BadDrawable), sequence: 18, resource id: 2098898, "
        "major code: 40 (TranslateCoords), minor code: 0";
    printed.clear();
    qCWarning(xcbCategory, "%s", frameWalk);
    qCWarning(xcbCategory, "%s", otherRequest);
    qCWarning(xcbCategory, "%s", otherError);
    qCWarning(otherCategory, "%s", frameWalk);
    qWarning("%s", frameWalk);
    qInstallMessageHandler(before);
    // Five messages go in and four come out: the frame walk text is dropped under the X11 category
    // only, and passes under another category and under the default one.
    EXPECT_EQ(printed, (QStringList{otherRequest, otherError, frameWalk, frameWalk}));
}

} // namespace
