// The core tests share one offscreen application object; no test reaches the real version server.
#include <QApplication>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A loopback port nobody listens on, unless a test points the library at a server of its own.
    ::setenv("VLVERSION_SERVER", "http://127.0.0.1:9", 0);
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    return RUN_ALL_TESTS();
}
