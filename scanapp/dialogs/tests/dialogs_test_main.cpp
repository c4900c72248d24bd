// The dialog tests share one offscreen application object.
#include <QApplication>
#include <QTextCodec>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    return RUN_ALL_TESTS();
}

#if defined(__SANITIZE_THREAD__)
// Qt's libraries are not built for the thread sanitizer: the lock of its posted-event queue is invisible
// to it, so the export worker's queued signals look like races between the allocation on the worker and
// the delivery on the GUI thread. Only calls made inside Qt are left out.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libQt5Widgets.so.5\n";
}
#endif
