// The entry point of the scanning application's Qt tests: one offscreen application object with the
// locale's codec UTF-8, and no test reaches the real version server. Qt's connection by name warns
// about every on_<object>_<signal> slot whose object the form lacks (members connected by hand must
// not be slots, or every start of the program prints the warnings): such a warning fails the test, as
// does Qt's warning of a negative widget size, which a layout fault prints at every start.
#include <QApplication>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

void failOnUnmatchedSlots(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("connectSlotsByName")) ||
        message.contains(QLatin1String("Negative sizes")))
        ADD_FAILURE() << message.toStdString();
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // A loopback port nobody listens on, unless a test points the library at a server of its own.
    ::setenv("VLVERSION_SERVER", "http://127.0.0.1:9", 0);
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    previousHandler = qInstallMessageHandler(failOnUnmatchedSlots);
    return RUN_ALL_TESTS();
}

#if defined(__SANITIZE_THREAD__)
// Qt's own libraries are not built for the thread sanitizer: the lock of its posted-event queue is
// invisible to it, so a queued signal or posted event looks like a race between the allocation on
// the posting thread and the delivery on the GUI thread. Only calls made inside Qt are left out.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libQt5Widgets.so.5\n";
}
#endif
