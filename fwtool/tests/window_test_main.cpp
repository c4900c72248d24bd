// The window tests share one offscreen application object (whatever display the program finds) and the
// tool's resources.
#include "ToolResources.h"

#include <QApplication>
#include <QTextCodec>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    initToolResources();
    return RUN_ALL_TESTS();
}
