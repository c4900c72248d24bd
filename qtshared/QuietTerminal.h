// What the Qt programs keep from the terminal: one known, harmless line of Qt's X11 layer.
//
// Hiding a modal dialog (every dialog closed after exec) makes Qt look for the window under the mouse
// by walking the display's window tree from the root. When the mouse is over the dialog, the walk
// passes through the frame the window manager drew around it, which the window manager destroys as
// the dialog goes; a step that comes after fails with BadWindow (request TranslateCoords), and Qt,
// which then finds no window and goes on as it should, prints the error. Only that line is dropped;
// every other message goes where it went before.
//
// Header-only (the settings window of the simulated scanner, which links nothing else of ours,
// closes its dialog too). Call once, first thing after the application object is made.
#pragma once

#include <QAtomicPointer>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <cstring>

namespace vl {
namespace quiet_terminal_detail {

inline QAtomicPointer<void(QtMsgType, const QMessageLogContext&, const QString&)>& handlerBefore() {
    static QAtomicPointer<void(QtMsgType, const QMessageLogContext&, const QString&)> before;
    return before;
}

// The X error of the walk through a destroyed frame.
inline bool isFrameWalkError(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    return type == QtWarningMsg && context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0 &&
           message.contains(QLatin1String("XCB error: 3 (BadWindow)")) &&
           message.contains(QLatin1String("(TranslateCoords)"));
}

inline void withoutFrameWalkErrors(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message) {
    if (isFrameWalkError(type, context, message)) return;
    if (QtMessageHandler before = handlerBefore().loadAcquire()) before(type, context, message);
}

} // namespace quiet_terminal_detail

inline void keepKnownQtNoiseFromTheTerminal() {
    using namespace quiet_terminal_detail;
    if (handlerBefore().loadAcquire()) return; // once
    handlerBefore().storeRelease(qInstallMessageHandler(withoutFrameWalkErrors));
}

} // namespace vl
